#pragma once

#include <QFont>
#include <QString>

namespace ck {

// The three cuts of the framework's typeface. A cut's font comes from the font files the framework
// carries; when a file is missing or unreadable the system font of the cut's weight stands in. A
// build without the typeface's files (none of the three) logs no error for them.
// Sizes are the phone's points, which the phone-sized window shows as device-independent pixels.
class SVKFFFont {
public:
    static const SVKFFFont Bold;
    static const SVKFFFont Light;
    static const SVKFFFont Regular;

    // The cut at `size` points. The first call in the process registers the three font files.
    QFont font(qreal size) const;
    // "SolvarkinBrownTT-Bold", "-Light", "-Regular".
    QString fontName() const;
    QFont::Weight fallbackWeight() const;

    friend constexpr bool operator==(SVKFFFont, SVKFFFont) = default;

    // The size in points of any font, also one set in typographic points.
    static qreal pointSize(const QFont &font);

private:
    enum class Cut { Bold, Light, Regular };
    constexpr explicit SVKFFFont(Cut cut) : m_cut(cut) {}
    Cut m_cut;
};

inline constexpr SVKFFFont SVKFFFont::Bold{SVKFFFont::Cut::Bold};
inline constexpr SVKFFFont SVKFFFont::Light{SVKFFFont::Cut::Light};
inline constexpr SVKFFFont SVKFFFont::Regular{SVKFFFont::Cut::Regular};

} // namespace ck
