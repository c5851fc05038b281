#pragma once

#include <QFont>
#include <QString>

#include <memory>

class QTextLayout;

namespace platform {

// Measures text the way Label lays it out: wrapped at word boundaries, and inside a word that is
// longer than a line. Screens size cells with shared(); a test installs its own measurer with
// setShared() to pin heights. Main thread only.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The height of `text` laid out at `width` in `font`, at most `maximumLines` lines (0: no
    // limit). Empty text measures 0; a width below one character still takes a character a line.
    virtual qreal height(const QString &text, qreal width, const QFont &font, int maximumLines = 0) const;

    // The installed measurer. What it hands out keeps that measurer alive, also after
    // setShared() has put another in its place.
    static std::shared_ptr<const TextMeasurer> shared();
    // nullptr puts the font-metrics measurer back.
    static void setShared(std::shared_ptr<const TextMeasurer> measurer);

    // Breaks `layout` (text and font set) into lines of `width`, at most `maximumLines`, placing
    // them one under the other from y 0; returns the height. A line feed ends a line: the
    // layout's text then holds a line separator in its place. Label paints what this lays out.
    static qreal layoutLines(QTextLayout &layout, qreal width, int maximumLines);
};

} // namespace platform
