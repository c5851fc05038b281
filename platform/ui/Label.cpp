/*
 * Sizes and paints a run of text without a child widget. Setters store a value and ask for a
 * repaint, and those that can change the size also call updateGeometry(), so the layout asks for
 * the hints again. The hints measure in the label's own font(), while painting uses drawnFont(),
 * which can be smaller; shrinking to fit therefore does not feed back into the size asked for.
 * Painting lays the text out afresh with TextMeasurer, the measurer heightForWidth() uses, then
 * places the lines vertically and elides the last one if text is left over.
 */
#include "platform/ui/Label.h"

#include "platform/ui/TextMeasurer.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Wide enough for a phone screen: a wrapping label does not ask for more.
constexpr int kNaturalWrapWidth = 358;

// QTextLayout aligns by visual side only: a leading or trailing alignment is turned into a side
// by the text's direction here.
Qt::Alignment visualHorizontalAlignment(Qt::Alignment alignment, bool rightToLeft)
{
    // AlignLeft on a right-to-left text becomes AlignRight, since the XOR with both side bits
    // swaps one for the other. Centred and justified text has neither bit set and passes through
    // as it is.
    Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    const Qt::Alignment sides = Qt::AlignLeft | Qt::AlignRight;
    if (rightToLeft && !(horizontal & Qt::AlignAbsolute) && (horizontal & sides))
        horizontal ^= sides;
    // AlignAbsolute marks the side as final, so that drawText() in paintEvent() does not mirror it
    // a second time.
    return horizontal | Qt::AlignAbsolute;
}
} // namespace

Label::Label(QWidget *parent)
    : Label(QString(), parent)
{
}

Label::Label(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(Qt::black)
{
    // Preferred in both directions lets a layout stretch the label past its hint or squeeze it
    // down to minimumSizeHint().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Label::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void Label::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

void Label::setNumberOfLines(int lines)
{
    // A negative count becomes 0, which means no limit of its own.
    m_lines = std::max(0, lines);
    updateGeometry();
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSizeToFitWidth = adjusts;
    update();
}

void Label::setMinimumScaleFactor(qreal factor)
{
    // 1 keeps the full size; 0 sets no lower limit to the shrinking.
    m_minimumScaleFactor = std::clamp<qreal>(factor, 0, 1);
    update();
}

QFont Label::drawnFont() const
{
    QFont drawn = font();
    if (!m_adjustsFontSizeToFitWidth || m_lines != 1)
        return drawn;
    const qreal advance = QFontMetricsF(drawn).horizontalAdvance(m_text);
    const qreal available = contentsRect().width();
    // An empty text has no advance and leaves here, before the division by it below.
    if (advance <= available || advance <= 0)
        return drawn;
    // A font may be sized in points or in pixels; the text keeps the unit.
    const bool points = drawn.pointSizeF() > 0;
    // QFont reports -1 for the unit it was not sized in, hence the choice by unit.
    const qreal size = points ? drawn.pointSizeF() : drawn.pixelSize();
    const qreal fitted = std::max(size * m_minimumScaleFactor, size * available / advance);
    // A 20 pixel font whose text is 300 wide in a label of 150 is fitted to 10; with a minimum
    // scale of 0.75 it stops at 15 and paintEvent() elides the rest. Pixel sizes are whole
    // numbers, so they are cut downwards, but not below 1.
    if (points)
        drawn.setPointSizeF(fitted);
    else
        drawn.setPixelSize(std::max(1, static_cast<int>(fitted)));
    return drawn;
}

int Label::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal text = TextMeasurer::shared()->height(m_text, width - margins.left() - margins.right(), font(), m_lines);
    // Rounded up so that the last line does not lose a fraction of a pixel: a text height of 20.4
    // with margins of 4 above and below gives 29.
    return static_cast<int>(std::ceil(text)) + margins.top() + margins.bottom();
}

QSize Label::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal natural = 0;
    // The widest line between line feeds counts, not the text as one run.
    for (const QString &line : m_text.split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    int width = static_cast<int>(std::ceil(natural)) + margins.left() + margins.right();
    // Only labels that may wrap are capped: with no margins, a natural width of 500 gives 358 on
    // two lines but stays 500 on one. The height is then asked for the capped width.
    if (m_lines != 1)
        width = std::min(width, kNaturalWrapWidth);
    return {width, heightForWidth(width)};
}

QSize Label::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // No width is claimed for the text, so a layout can narrow the label until it is elided; the
    // height keeps one line, whatever the line limit.
    const int line = m_text.isEmpty() ? 0 : static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
    return {margins.left() + margins.right(), line + margins.top() + margins.bottom()};
}

void Label::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void Label::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    const QRect area = contentsRect();
    const QFont drawn = drawnFont();
    QTextLayout layout(m_text, drawn);
    QTextOption option;
    // The direction comes from the text itself, not from the widget's layout direction.
    const bool rightToLeft = m_text.isRightToLeft();
    const Qt::Alignment horizontal = visualHorizontalAlignment(m_alignment, rightToLeft);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(horizontal);
    layout.setTextOption(option);
    // As many lines as the label allows and its height holds.
    const QFontMetricsF metrics(drawn);
    // The last line needs no leading below it, so one leading is added before dividing: a height
    // of 58 with leading 2 and spacing 20 holds 3 lines, not 2. A label too low for a line still
    // draws one.
    const int fitting = std::max(1, static_cast<int>((area.height() + metrics.leading()) / metrics.lineSpacing()));
    const int lines = m_lines == 0 ? fitting : std::min(m_lines, fitting);
    const qreal height = TextMeasurer::layoutLines(layout, area.width(), lines);
    const QString text = layout.text(); // line feeds made line separators

    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(drawn);
    // Vertically centred, as the platform's label, unless told to keep to the top or bottom.
    const qreal room = std::max<qreal>(0, area.height() - height);
    // With 60 of height and 40 of text, room is 20: the text starts 10 down, or 20 down with
    // AlignBottom. Text taller than the area has no room and starts at its top.
    qreal top = area.top() + room / 2;
    if (m_alignment & Qt::AlignTop)
        top = area.top();
    else if (m_alignment & Qt::AlignBottom)
        top = area.top() + room;
    const int count = layout.lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        // Text remaining after the last line laid out means that the line limit or the height cut
        // it off.
        const bool truncated = i == count - 1 && line.textStart() + line.textLength() < text.length();
        if (!truncated) {
            line.draw(&painter, QPointF(area.left(), top));
            continue;
        }
        // Takes everything from this line's start to the end of the text, not just what was
        // wrapped onto the line, so elidedText() sees the overflow. Line separators become spaces
        // to keep it on one line.
        const QString rest = metrics.elidedText(text.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' ')),
                                                Qt::ElideRight, area.width());
        // Unlike QTextLine::draw(), drawText() does not know the line's offset within the layout,
        // so line.y() is added here.
        painter.drawText(QRectF(area.left(), top + line.y(), area.width(), line.height()),
                         static_cast<int>(horizontal) | Qt::AlignTop, rest);
    }
}

} // namespace platform
