// Where the heading font is looked for, and that the installed one loads.
#include "login/brandFont.h"
#include "support/testMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tovira;

namespace {

// Place of the font inside an npm prefix. The rows below use it under a named folder and under
// .cache/fonts, beside the plain layout where the file lies directly in the folder.
const QString npmFile = QStringLiteral("node_modules/@expo-google-fonts/nunito/700Bold/Nunito_700Bold.ttf");

} // namespace

class TestBrandFont : public QObject {
    Q_OBJECT
private slots:
    void findsTheFontFile_data();
    void findsTheFontFile();
    void loadsTheInstalledFont();
};

// Paths in the rows are relative to a temporary root. `files` are created before the search, an
// empty `fontsDir` means that no folder was named, `appDir` plays the executable's folder, and an
// empty `found` means that nothing may be found.
void TestBrandFont::findsTheFontFile_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("fontsDir");
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("found");

    const QString direct = QStringLiteral("Nunito_700Bold.ttf");
    // Four levels below src, so the search has to climb login, tests, h9 and build to reach
    // src/.cache/fonts.
    const QString buildDir = QStringLiteral("src/build/h9/tests/login");

    QTest::newRow("named folder") << QStringList{"env/" + direct} << "env"
                                  << "app"
                                  << "env/" + direct;
    QTest::newRow("named npm prefix") << QStringList{"env/" + npmFile} << "env"
                                      << "app"
                                      << "env/" + npmFile;
    QTest::newRow("beside the executable") << QStringList{"app/fonts/" + direct} << ""
                                           << "app"
                                           << "app/fonts/" + direct;
    QTest::newRow("source tree above the build folder")
        << QStringList{"src/.cache/fonts/" + npmFile} << "" << buildDir << "src/.cache/fonts/" + npmFile;
    // Both places hold the font here, which fixes the order: the named folder wins over the source
    // tree.
    QTest::newRow("named folder first") << QStringList{"src/.cache/fonts/" + npmFile, "env/" + direct}
                                        << "env" << buildDir << "env/" + direct;
    // A named folder without the font does not end the search; it goes on to the source tree.
    QTest::newRow("named folder without it")
        << QStringList{"src/.cache/fonts/" + npmFile} << "env" << buildDir << "src/.cache/fonts/" + npmFile;
    // The font lies six levels above the executable's folder. Together with the four-level rows
    // this bounds the climb: four must be reached, six must not.
    QTest::newRow("too far above") << QStringList{".cache/fonts/" + npmFile} << ""
                                   << "a/b/c/d/e/f"
                                   << "";
    // The file x inside makes the font's own name a directory, which must not pass for the font.
    QTest::newRow("a folder of that name") << QStringList{"env/" + direct + "/x"} << "env"
                                           << "app"
                                           << "";
    QTest::newRow("nowhere") << QStringList{} << ""
                             << "app"
                             << "";
}

void TestBrandFont::findsTheFontFile() {
    QFETCH(QStringList, files);
    QFETCH(QString, fontsDir);
    QFETCH(QString, appDir);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(appDir));
    for (const QString &file : files) {
        // Creates the parent folders first, since opening a file for writing does not. The files
        // stay empty: the search is judged by paths alone, not by font data.
        QVERIFY(dir.mkpath(QFileInfo(file).path()));
        QFile touched(dir.filePath(file));
        QVERIFY(touched.open(QIODevice::WriteOnly));
    }

    // An empty name must stay empty, because filePath() of an empty name returns the root itself,
    // which would then count as a named folder.
    const QString named = fontsDir.isEmpty() ? QString() : dir.filePath(fontsDir);
    QCOMPARE(findBrandFontFile(named, dir.filePath(appDir)),
             found.isEmpty() ? QString() : dir.filePath(found));
}

// scripts/install-fonts (run by scripts/install-deps) puts the font into the source tree's
// .cache/fonts/; a machine without it fails here rather than passing untried.
void TestBrandFont::loadsTheInstalledFont() {
    // Checked first so that a missing font is reported with the remedy and not as a puzzling
    // family mismatch below.
    QVERIFY2(QFileInfo::exists(QStringLiteral(SOURCE_TREE "/.cache/fonts/") + npmFile),
             "Nunito is not installed: run scripts/install-fonts");

    QCOMPARE(loadBrandFont(), QStringLiteral("Nunito"));
    QFont heading(QStringLiteral("Nunito"));
    heading.setBold(true);
    // QFont only repeats the family asked for; QFontInfo tells which font was really matched, so a
    // silent substitute fails here.
    QCOMPARE(QFontInfo(heading).family(), QStringLiteral("Nunito"));
    QVERIFY(QFontInfo(heading).bold());
}

TOVIRA_TEST_MAIN(TestBrandFont)
#include "tst_brandFont.moc"
