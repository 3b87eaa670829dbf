/*
 * Looks for one font file through an ordered list of folders and registers the first hit with Qt.
 * findBrandFontFile only searches the paths it is given; loadBrandFont feeds it the environment
 * variable and the executable's folder, and keeps the answer for the rest of the run. A font that
 * is absent or unreadable is logged and comes back as an empty family name.
 */
#include "login/brandFont.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace tovira {

namespace {

const QString fontFile = QStringLiteral("Nunito_700Bold.ttf");
const QString npmFolder = QStringLiteral("node_modules/@expo-google-fonts/nunito/700Bold");
// build/<name>/tests/<area>/ is four folders below the source tree.
constexpr int foldersAbove = 4;

QStringList searchedFolders(const QString &fontsDir, const QString &appDir) {
    QStringList folders;
    if (!fontsDir.isEmpty())
        folders << fontsDir;
    QDir dir(appDir);
    // This folder and the next are added before the loop, because cdUp() moves dir itself.
    folders << dir.filePath(QStringLiteral("fonts"));
    // Installed: /usr/bin/tovira finds /usr/share/tovira/fonts.
    folders << QDir::cleanPath(dir.filePath(QStringLiteral("../share/tovira/fonts")));
    // Five rounds at most, appDir and four parents: from build/debug/tests/login the last one
    // reaches the source tree. At the root cdUp() fails and ends the climb early.
    for (int level = 0; level <= foldersAbove; ++level) {
        folders << dir.filePath(QStringLiteral(".cache/fonts"));
        if (!dir.cdUp())
            break;
    }
    return folders;
}

QString registerFont(const QString &file) {
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning().noquote() << "The heading font" << file << "cannot be read; the default font is used";
        return {};
    }
    return families.first();
}

} // namespace

QString findBrandFontFile(const QString &fontsDir, const QString &appDir) {
    for (const QString &folder : searchedFolders(fontsDir, appDir)) {
        for (const QString &file : {folder + u'/' + fontFile, folder + u'/' + npmFolder + u'/' + fontFile})
            if (QFileInfo(file).isFile())
                return QDir::cleanPath(file);
    }
    return {};
}

QString loadBrandFont() {
    // The static runs the search once and keeps an empty answer too, so a font installed meanwhile
    // is found only after a restart. The first call needs the application object, for its folder
    // and for the font database.
    static const QString family = [] {
        const QString file = findBrandFontFile(qEnvironmentVariable("TOVIRA_FONTS_DIR"),
                                               QCoreApplication::applicationDirPath());
        if (file.isEmpty()) {
            qInfo() << "Nunito is not installed (scripts/install-fonts); the heading uses the default font";
            return QString();
        }
        return registerFont(file);
    }();
    return family;
}

} // namespace tovira
