#pragma once
#include <QString>

namespace tovira {

// The file of the heading font (Nunito Bold) in the first of these folders that holds it, either directly or
// in npm's layout (node_modules/@expo-google-fonts/nunito/700Bold/): `fontsDir` when not empty, then
// `appDir`/fonts, then .cache/fonts/ (where scripts/install-fonts puts it) in `appDir` and the few folders
// above it, which covers a build folder inside the source tree. Empty when none holds it.
QString findBrandFontFile(const QString &fontsDir, const QString &appDir);

// Registers the heading font with the application the first time it is asked, looking in the folder named
// by TOVIRA_FONTS_DIR and around the executable. Gives its family name, or "" when it is not installed or
// cannot be read: the heading then uses the default font.
QString loadBrandFont();

} // namespace tovira
