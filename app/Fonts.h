#pragma once
#include <QFont>
#include <QStringList>

// The window's design asks for "Verdana" and "Times New Roman", which a Debian station
// does not have; left alone, each machine would pick its own stand-in and the captions
// would fit on one station and be cut on the next. Both names are mapped to free fonts
// that scripts/deps installs:
// - "Times New Roman" to "Liberation Serif", made metric-compatible with it (every
//   glyph has the same width), so texts take exactly the room they were laid out for;
// - "Verdana" to "DejaVu Sans": no free font has Verdana's metrics, but DejaVu Sans
//   shares its proportions (wide letters, a large x-height, open spacing), so captions
//   come out at nearly the same width.
inline constexpr const char* kFontSubstitutes[][2] = {
    {"Verdana", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"},
};

// Puts the mapping in place; call it once before the first window is built.
inline void InstallFontSubstitutes()
{
    for (const auto& [design, stand] : kFontSubstitutes) {
        const QString family = QString::fromLatin1(design);
        const QString substitute = QString::fromLatin1(stand);
        // First in the list, so it wins over any mapping the machine already has.
        QStringList list = QFont::substitutes(family);
        list.removeAll(substitute);
        list.prepend(substitute);
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, list);
    }
}

// Fonts of the window's design, given in pixels.
inline QFont DesignFont(const char* family, int pixelSize, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

inline QFont ButtonFont() { return DesignFont("Verdana", 13, true); }
inline QFont ResultFont() { return DesignFont("Times New Roman", 16, true); }
