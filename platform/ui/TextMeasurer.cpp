/*
 * Lays text out into lines with QTextLayout and reports the height they take, rounded up. height()
 * builds a temporary layout and passes it to layoutLines(), which also takes a caller's own layout
 * and leaves it broken into placed lines. shared() and setShared() read and replace the one
 * measurer kept in installed().
 */
#include "platform/ui/TextMeasurer.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace platform {

namespace {
// Replaced by tests through setShared(); read on the main thread.
std::shared_ptr<const TextMeasurer> &installed()
{
    static std::shared_ptr<const TextMeasurer> measurer = std::make_shared<TextMeasurer>();
    return measurer;
}
} // namespace

qreal TextMeasurer::layoutLines(QTextLayout &layout, qreal width, int maximumLines)
{
    // QTextLayout breaks only at the line separator; a line feed is laid out as a space.
    if (layout.text().contains(QLatin1Char('\n'))) {
        QString text = layout.text();
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(text);
    }
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less is laid out as 1, so the text still gets lines and a height.
        line.setLineWidth(std::max<qreal>(width, 1));
        if (lines > 0)
            y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The count is at least 1 here, so a maximum of 0 never matches and sets no limit.
        if (++lines == maximumLines)
            break;
    }
    layout.endLayout();
    // Two lines of 14.3 with a leading of 1 add up to 29.6 and return 30.
    return std::ceil(y);
}

qreal TextMeasurer::height(const QString &text, qreal width, const QFont &font, int maximumLines) const
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    return layoutLines(layout, width, maximumLines);
}

std::shared_ptr<const TextMeasurer> TextMeasurer::shared() { return installed(); }

void TextMeasurer::setShared(std::shared_ptr<const TextMeasurer> measurer)
{
    installed() = measurer ? std::move(measurer) : std::make_shared<TextMeasurer>();
}

} // namespace platform
