/*
 * Replays the files kept in each fuzz target's corpus folder through that target, one test row per
 * file. A target's folder is TOVIRA_FUZZ_CORPUS plus its name, so the two names must match.
 * prepareProcess() runs once, before the first row. A target passes when run() returns 0 for the
 * file's bytes.
 */
#include "harness/fuzzTargets.h"
#include "harness/harnessSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tovira;

namespace {

QDir corpusOf(const char *target) {
    return QDir(QStringLiteral(TOVIRA_FUZZ_CORPUS "/") + QLatin1String(target));
}

} // namespace

// A finding stops the process (abort), naming the invariant; the row that ran last is the input.
class TestFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fuzz::prepareProcess(); }

    // Every target has seeds to start from.
    void everyTargetHasSeeds_data() {
        QTest::addColumn<QString>("target");
        for (const fuzz::Target &target : fuzz::targets())
            QTest::newRow(target.name) << QString::fromLatin1(target.name);
    }

    void everyTargetHasSeeds() {
        QFETCH(QString, target);
        QVERIFY2(!corpusOf(qPrintable(target)).entryList(QDir::Files).isEmpty(), qPrintable(target));
    }

    void keptInputsPass_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        const auto targets = fuzz::targets();
        // The row carries the target's index, so targets() must keep its order between this call
        // and the one in keptInputsPass(). A target without files adds no row here, which is why
        // everyTargetHasSeeds() checks for that separately.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const QDir dir = corpusOf(targets[i].name);
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
                QTest::addRow("%s/%s", targets[i].name, qPrintable(file)) << int(i) << dir.filePath(file);
        }
    }

    void keptInputsPass() {
        QFETCH(int, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray input = file.readAll();
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(input.constData());
        QCOMPARE(fuzz::targets()[std::size_t(target)].run(bytes, std::size_t(input.size())), 0);
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzCorpus.moc"
