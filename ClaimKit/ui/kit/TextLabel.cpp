/*
 * Draws wrapped text and tells layouts how high it must be at a given width. Height and painting
 * both rely on the platform's TextMeasurer, fed with the same text, font and width, so the space
 * reserved fits the lines drawn.
 */
#include "ClaimKit/ui/kit/TextLabel.h"

#include "platform/ui/TextMeasurer.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace ck {

TextLabel::TextLabel(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    // Alignment moves lines sideways without changing the height, so a repaint is enough, while
    // setText() must also update the geometry.
    update();
}

int TextLabel::heightForWidth(int width) const
{
    return int(std::ceil(platform::TextMeasurer::shared().height(m_text, width, font())));
}

QSize TextLabel::sizeHint() const
{
    // The hint follows the current width; at least 1 keeps a widget without a size measurable.
    const int width = qMax(this->width(), 1);
    return QSize(width, heightForWidth(width));
}

void TextLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QString laidOut = m_text;
    // QTextLayout breaks lines at the separator character, not at a line feed.
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font());
    // The layout aligns by visual side only: unless told otherwise, a right-to-left text starts
    // at the right edge.
    QTextOption option;
    const bool rightToLeft = m_text.isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const Qt::Alignment horizontal = m_alignment & (Qt::AlignLeft | Qt::AlignRight);
    // AlignAbsolute keeps left and right from being mirrored in right-to-left text.
    if (horizontal)
        option.setAlignment(horizontal | Qt::AlignAbsolute);
    else
        option.setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout.setTextOption(option);
    platform::TextMeasurer::layoutLines(layout, width(), 0);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace ck
