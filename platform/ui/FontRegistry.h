#pragma once

#include <QFont>
#include <QString>

namespace platform {

class Bundle;

// Fonts a deliverable carries: every .ttf/.otf file in a folder of its bundle is registered once
// per process, and a font is then found by its name (the file's name without extension, or the
// font's PostScript name, such as "SolvarkinBrownTT-Bold"). A font that was not found gives the
// system font of the weight asked for, so a missing font file never leaves a text without font.
// Sizes are the phone's points, which are this window's pixels. Main thread only.
class FontRegistry {
public:
    // Registers the font files in ":/<bundle>/<folder>"; returns how many are registered now
    // under that folder (files already registered count once).
    static int registerFonts(const Bundle &bundle, const QString &folder = QStringLiteral("fonts"));
    static bool isRegistered(const QString &name);
    static QFont font(const QString &name, qreal pointSize, QFont::Weight fallbackWeight = QFont::Normal);
    static QFont systemFont(qreal pointSize, QFont::Weight weight = QFont::Normal);
};

} // namespace platform
