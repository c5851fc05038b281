#include "ClaimKit/ui/kit/TextLabel.h"

#include "ClaimKit/ui/kit/TextMeasurer.h"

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

int TextLabel::heightForWidth(int width) const
{
    return int(std::ceil(TextMeasurer::height(m_text, font(), width)));
}

QSize TextLabel::sizeHint() const
{
    const int width = qMax(this->width(), 1);
    return QSize(width, heightForWidth(width));
}

void TextLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QTextLayout layout(TextMeasurer::layoutText(m_text), font());
    layout.setTextOption(TextMeasurer::textOption(m_text));
    TextMeasurer::layoutLines(layout, width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace ck
