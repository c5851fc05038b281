/*
 * Draws one carousel card: a rounded face painted by the cell itself, with a centred title laid
 * out on top. configure() sets colour and title together, so a reused cell keeps nothing of its
 * earlier card.
 */
#include "app/demo/KitCardCell.h"

#include <platform/ui/Label.h>

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace svk {

namespace {
const QColor kCardColors[] = {QColor(0xfd, 0xd2, 0x74), QColor(0xa9, 0xc2, 0xad), QColor(0xd6, 0xec, 0xf0),
                              QColor(0xe1, 0xe1, 0xe1)};
} // namespace

KitCardCell::KitCardCell(QWidget *parent)
    : platform::CollectionViewCell(parent)
    , m_title(new platform::Label(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    QFont font = m_title->font();
    font.setPixelSize(26);
    font.setWeight(QFont::Bold);
    m_title->setFont(font);
    m_title->setTextColor(QColor(0x25, 0x37, 0x46));
    // Zero lifts the limit on lines, so a long title wraps.
    m_title->setNumberOfLines(0);
    m_title->setTextAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
}

void KitCardCell::configure(int index, int count)
{
    // The colours repeat after four cards: index 5 gives 5 % 4 = 1, the second colour, under the
    // title "Kort 6 av 8" when count is 8.
    m_color = kCardColors[index % std::size(kCardColors)];
    m_title->setText(QStringLiteral("Kort %1 av %2").arg(index + 1).arg(count));
    update();
}

void KitCardCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(8, 16, -8, -16), 16, 16);
    painter.fillPath(card, m_color);
}

} // namespace svk
