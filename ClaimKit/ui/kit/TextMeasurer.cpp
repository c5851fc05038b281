/*
 * Wraps text into lines and adds up their height. height() prepares the text and its options and
 * leaves the line breaking to layoutLines(), which a caller can also run on a layout of its own.
 */
#include "ClaimKit/ui/kit/TextMeasurer.h"

#include <QTextLayout>

namespace ck {

qreal TextMeasurer::height(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(layoutText(text), font);
    layout.setTextOption(textOption(text));
    return layoutLines(layout, width);
}

qreal TextMeasurer::layoutLines(QTextLayout &layout, qreal width)
{
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        // A width of zero or less is raised to 1, so lines can still be formed.
        line.setLineWidth(qMax<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        // Three lines of 16 are placed at 0, 16 and 32, and the result is 48.
        y += line.height();
    }
    layout.endLayout();
    return y;
}

QTextOption TextMeasurer::textOption(const QString &text)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool rightToLeft = text.isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The layout aligns by visual side only: a right-to-left text starts at the right edge.
    option.setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    return option;
}

QString TextMeasurer::layoutText(const QString &text)
{
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    return laidOut;
}

} // namespace ck
