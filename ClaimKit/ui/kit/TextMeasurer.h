#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

class QTextLayout;

namespace ck {

// How the kit wraps and measures multi-line text: at word boundaries, inside a word only when the
// word alone is wider than the column; line feeds break lines; the direction follows the text.
// TextLabel draws with the same rules, so a measured height is the height drawn. A stand-in until
// the platform's text measurer takes the same rules.
class TextMeasurer {
public:
    // The height of `text` in `font` wrapped to `width`.
    static qreal height(const QString &text, const QFont &font, qreal width);

    // Lays out `layout` (text and font set) in lines of `width`; returns the height of the lines.
    static qreal layoutLines(QTextLayout &layout, qreal width);
    static QTextOption textOption(const QString &text);
    // The text as the layout takes it: line feeds as line separators.
    static QString layoutText(const QString &text);
};

} // namespace ck
