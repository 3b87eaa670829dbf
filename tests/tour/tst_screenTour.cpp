#include "common/qmlWarnings.h"
#include "common/shell.h"
#include "sales/cardLedger.h"
#include "sales/saleJournal.h"
#include "screens.h"
#include "support/testMain.h"
#include "tour/tourEntry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(ToviraPlugin)

using namespace tovira;

namespace {

struct ShownText {
    QPointF at;
    QString text;
};

bool showsAnything(const QQuickItem *item) {
    for (const QQuickItem *it = item; it; it = it->parentItem())
        if (it->opacity() <= 0)
            return false;
    return item->isVisible() && item->width() > 0 && item->height() > 0;
}

// Text, Label and the labels inside buttons are QQuickText; TextField and TextInput show their
// displayText (dots for a password); TextArea is a QQuickTextEdit.
QString textOf(const QQuickItem *item) {
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
        return item->property("text").toString();
    if (item->inherits("QQuickTextInput"))
        return item->property("displayText").toString();
    return {};
}

void collectTexts(QQuickItem *item, const QRectF &window, QList<ShownText> &texts) {
    if (!showsAnything(item))
        return;
    const QRectF area = item->mapRectToScene(item->boundingRect());
    const QString text = textOf(item).simplified();
    if (!text.isEmpty() && area.intersects(window))
        texts.append({area.topLeft(), text});
    for (QQuickItem *child : item->childItems())
        collectTexts(child, window, texts);
}

// Every text the window shows, one a line, top to bottom and left to right.
QStringList shownTexts(QQuickWindow *window) {
    QList<ShownText> texts;
    collectTexts(window->contentItem(), QRectF(QPointF(), window->size()), texts);
    std::stable_sort(texts.begin(), texts.end(), [](const ShownText &a, const ShownText &b) {
        const int ay = qRound(a.at.y()), by = qRound(b.at.y());
        return ay != by ? ay < by : a.at.x() < b.at.x();
    });
    QStringList lines;
    for (const ShownText &shown : texts)
        lines.append(shown.text);
    return lines;
}

// Whether an image shown in the window is still loading (QML's Image.Loading).
bool anyImageLoading(const QQuickItem *item) {
    constexpr int loading = 2;
    if (item->isVisible() && item->inherits("QQuickImageBase") && item->property("status").toInt() == loading)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem *child) { return anyImageLoading(child); });
}

bool hasSeveralColours(const QImage &image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// The message boxes open over the window, each as its title and message: the shell's dialogs own them.
QStringList openDialogs(const QObject &dialogs) {
    QStringList open;
    for (const QObject *dialog : dialogs.findChildren<QObject *>(Qt::FindDirectChildrenOnly))
        if (dialog->inherits("QQuickDialog") && dialog->property("visible").toBool())
            open.append(dialog->property("title").toString() + QLatin1String(" / ") +
                        dialog->property("message").toString());
    return open;
}

bool anyHolds(const QStringList &texts, const QString &wanted) {
    return std::any_of(texts.begin(), texts.end(),
                       [&wanted](const QString &text) { return text.contains(wanted); });
}

QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// How a picture falls short of what its entry must show; nothing when it shows just that.
QStringList faultsOf(const TourSees &sees, const QStringList &texts, const QStringList &dialogs) {
    QStringList faults;
    if (sees.shows.isEmpty())
        faults.append(QStringLiteral("the entry names no text the screen must show"));
    for (const QString &wanted : sees.shows)
        if (!anyHolds(texts, wanted))
            faults.append(QLatin1String("missing ") + quoted(wanted));
    for (const QString &unwanted : sees.hides)
        if (anyHolds(texts, unwanted))
            faults.append(QLatin1String("shows ") + quoted(unwanted));
    if (sees.dialog.isEmpty()) {
        for (const QString &dialog : dialogs)
            faults.append(QLatin1String("a dialog where none belongs: ") + quoted(dialog));
    } else if (dialogs.size() != 1) {
        faults.append(QStringLiteral("one dialog expected, %1 open").arg(dialogs.size()));
    } else {
        for (const QString &wanted : sees.dialog)
            if (!dialogs.first().contains(wanted))
                faults.append(QLatin1String("the dialog lacks ") + quoted(wanted) +
                              QLatin1String("; it says ") + quoted(dialogs.first()));
    }
    return faults;
}

void writeText(const QString &path, const QStringList &lines) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(lines.join('\n').toUtf8() + '\n');
}

} // namespace

// Renders every entry of the tour on the real main window and writes NAME.png and NAME.txt into
// the build folder's screens/ for people to look at. Fails when a screen warns from QML, shows
// nothing, or does not show what its entry says it must (a dialog where none belongs included).
class TestScreenTour : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void render_data();
    void render();
    void writeTexts_data();
    void writeTexts();
    void cleanupTestCase();

private:
    QDir m_output;
    std::unique_ptr<QmlWarnings> m_warnings;
};

void TestScreenTour::initTestCase() {
    QVERIFY(!tourEntries().isEmpty());
    m_output = QDir(QStringLiteral(TOUR_OUTPUT));
    QVERIFY(m_output.mkpath("."));
    m_warnings = std::make_unique<QmlWarnings>();
}

void TestScreenTour::cleanupTestCase() {
    m_warnings.reset();
}

void TestScreenTour::render_data() {
    QTest::addColumn<int>("entry");
    QStringList names;
    for (const TourEntry &entry : tourEntries())
        names.append(entry.name);
    for (const TourText &text : tourTexts())
        names.append(text.name);
    QVERIFY2(names.size() == QSet<QString>(names.cbegin(), names.cend()).size(), "tour names must be unique");
    for (int i = 0; i < tourEntries().size(); ++i)
        QTest::newRow(qPrintable(tourEntries()[i].name)) << i;
}

void TestScreenTour::render() {
    QFETCH(int, entry);
    const TourEntry &tour = tourEntries()[entry];
    m_warnings->clear();

    QQmlEngine engine;
    AppFixture app(tour.settings ? tour.settings() : fixtures::offlineSettings());
    // The till's sale journal and card ledger, as main.cpp gives them, in a folder of the entry's
    // own: without them the payment flows refuse a sale before they ask the terminal or the back office.
    QTemporaryDir journalFolder;
    QVERIFY(journalFolder.isValid());
    SaleJournal journal(journalFolder.filePath(QStringLiteral("sales")));
    CardLedger cards(journalFolder.filePath(QStringLiteral("cards")));
    Shell shell(engine);
    QString errors;
    QVERIFY2(shell.load(errors), qPrintable(errors));
    QQuickWindow *window = shell.window();
    window->resize(tour.size);
    const ScreenRegistry screens = productionScreens();
    AppContext context = app.withSeams(app.navigator, shell.dialogs());
    context.saleJournal = &journal;
    context.cardLedger = &cards;
    shell.attach(screens, context);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    TourStage stage(app, context, shell);
    tour.stage(stage);
    // An entry that could not set its screen up has failed: no picture of something else.
    if (QTest::currentTestFailed())
        return;
    // Let pushes, dialogs and layouts settle: animations here last at most a few hundred ms.
    QTRY_VERIFY(!shell.stack()->property("busy").toBool());
    QTest::qWait(500);
    // Pictures come over the network (the local back office in-process): wait for them, not longer.
    QTRY_VERIFY_WITH_TIMEOUT(!anyImageLoading(window->contentItem()), 10000);

    const QImage image = window->grabWindow();
    const QStringList texts = shownTexts(window);
    QVERIFY(image.save(m_output.filePath(tour.name + ".png")));
    writeText(m_output.filePath(tour.name + ".txt"), texts);

    QCOMPARE(image.size(), tour.size * window->devicePixelRatio());
    QVERIFY2(hasSeveralColours(image), "the picture is blank");
    QVERIFY2(!texts.isEmpty(), "the screen shows no text");
    QVERIFY2(m_warnings->messages().isEmpty(), qPrintable(m_warnings->messages().join('\n')));
    const QStringList faults = faultsOf(tour.sees, texts, openDialogs(shell.dialogs()));
    QVERIFY2(faults.isEmpty(),
             qPrintable(tour.name + QLatin1String(": ") + faults.join(QLatin1String("; "))));
}

void TestScreenTour::writeTexts_data() {
    QTest::addColumn<int>("text");
    for (int i = 0; i < tourTexts().size(); ++i)
        QTest::newRow(qPrintable(tourTexts()[i].name)) << i;
}

void TestScreenTour::writeTexts() {
    QFETCH(int, text);
    const TourText &tour = tourTexts()[text];
    const QString made = tour.make();
    QVERIFY2(!made.trimmed().isEmpty(), "the text is empty");
    QFile file(m_output.filePath(tour.name + ".txt"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(made.toUtf8());
    QVERIFY2(!tour.holds.isEmpty(), qPrintable(tour.name + QLatin1String(": names no text it must hold")));
    for (const QString &wanted : tour.holds)
        QVERIFY2(made.contains(wanted), qPrintable(tour.name + QLatin1String(": missing ") + quoted(wanted)));
}

TOVIRA_TEST_MAIN(TestScreenTour)
#include "tst_screenTour.moc"
