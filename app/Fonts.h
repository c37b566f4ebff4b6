#pragma once
#include <QFont>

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
