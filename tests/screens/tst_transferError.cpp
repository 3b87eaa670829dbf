/*
 * Calls showTransferError with and without a message of the screen's own, then checks both places
 * it writes to: the recorded dialog and the captured console lines.
 */
#include "common/transferError.h"
#include "platform/dialogs.h"
#include "support/consoleCapture.h"
#include "support/testMain.h"

#include <QObject>
#include <QTest>
#include <optional>

using namespace tovira;
using namespace tovira::test;

// Lets QTest carry the optional as a data column, so that a row can hold no message at all rather
// than an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTransferError : public QObject {
    Q_OBJECT
private slots:
    // The dialog shows the screen's own message only; the request's reason goes to the console.
    void opensTheTransferDialog_data() {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("with a message") << std::optional<QString>(QStringLiteral("Не вдалось завантажити"));
        // The empty optional selects the call without a message, and the dialog is then expected
        // to open with empty text.
        QTest::newRow("without a message") << std::optional<QString>();
    }
    void opensTheTransferDialog() {
        QFETCH(std::optional<QString>, message);
        RecordingDialogs dialogs;
        QObject screen;
        screen.setObjectName(QStringLiteral("SalesActivity"));
        const QString reason = QStringLiteral("api: session expired");
        // Capturing has to begin before the call, or its console lines would be missed.
        ConsoleCapture console;
        if (message)
            showTransferError(dialogs, &screen, reason, *message);
        else
            showTransferError(dialogs, &screen, reason);

        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("Помилка передачі данних ..."));
        QCOMPARE(dialogs.shown.first().message, message.value_or(QString()));
        QVERIFY(!dialogs.shown.first().twoButtons);
        const QStringList lines = console.captured();
        // Checked before the indexing below: a failed QCOMPARE leaves the function, so lines[0] to
        // lines[3] are read only when they exist.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith(QLatin1String("=====showError() context:")));
        QVERIFY(lines[0].contains(QLatin1String("SalesActivity")));
        QCOMPARE(lines[1], QStringLiteral("=====apiErr"));
        QCOMPARE(lines[2], reason);
        QVERIFY(lines[3].startsWith(QLatin1String("=====end showError() context:")));
    }
};

TOVIRA_TEST_GUILESS_MAIN(TestTransferError)
#include "tst_transferError.moc"
