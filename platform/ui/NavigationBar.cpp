/*
 * Shows a navigation item as a title between two groups of buttons, with an optional back button.
 * showItem(), setAppearance() and the item's changed signal lead to rebuild(), which makes the
 * side buttons anew from the item and ends in layoutContent(); a resize runs layoutContent()
 * alone. The back button and the title label live as long as the bar and are only updated. The bar
 * does not navigate itself: a back click goes out as backTapped, and a click on a side button
 * triggers its BarButtonItem.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/FlatButton.h"
#include "platform/ui/NavigationItem.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace platform {

namespace {
// Kept free at both ends of the bar and again between the title and the wider group of buttons.
constexpr int kMargin = 8;
const QColor kDisabled(0xc8, 0xc7, 0xcc);

QPushButton *barButton(const QString &text, const QString &name, const QColor &tint, QWidget *parent)
{
    auto *button = new FlatButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, tint);
    // setColor() without a group writes the colour to every group, so the disabled grey has to be
    // set after the tint.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabled);
    button->setPalette(palette);
    QFont font = button->font();
    font.setPixelSize(17);
    button->setFont(font);
    return button;
}
} // namespace

NavigationBar::Appearance NavigationBar::defaultAppearance()
{
    // The colours come from the struct's own initializers; only the font needs code.
    Appearance appearance;
    appearance.titleFont.setPixelSize(17);
    appearance.titleFont.setWeight(QFont::DemiBold);
    return appearance;
}

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent), m_appearance(defaultAppearance())
{
    setObjectName(QStringLiteral("navigationBar"));
    m_back = barButton(QString(), QStringLiteral("navigationBackButton"), m_appearance.tintColor, this);
    // Stays hidden until rebuild() finds a back title to show.
    m_back->hide();
    connect(m_back, &QPushButton::clicked, this, &NavigationBar::backTapped);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("navigationTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(m_appearance.titleFont);
    m_left = new QWidget(this);
    m_right = new QWidget(this);
    new QHBoxLayout(m_left);
    new QHBoxLayout(m_right);
    // The style's default margins and spacing would count in the sizeHint() that layoutContent()
    // uses as the width of a side.
    for (QWidget *side : {m_left, m_right}) {
        side->layout()->setContentsMargins(0, 0, 0, 0);
        side->layout()->setSpacing(0);
    }
}

void NavigationBar::setAppearance(const Appearance &appearance)
{
    m_appearance = appearance;
    m_titleLabel->setFont(appearance.titleFont);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, appearance.titleColor);
    m_titleLabel->setPalette(palette);
    palette = m_back->palette();
    palette.setColor(QPalette::ButtonText, appearance.tintColor);
    m_back->setPalette(palette);
    // Side buttons get their tint only when they are made, so a new tint needs new buttons. The
    // layout run at its end also elides the title again for the new font.
    rebuild();
    update();
}

void NavigationBar::showItem(NavigationItem *item, const QString &title, const QString &backTitle)
{
    // Showing the same item again keeps its one connection; connecting again would run rebuild()
    // once more for each change. m_item clears itself when the item is destroyed.
    if (m_item != item) {
        if (m_item)
            disconnect(m_item, nullptr, this, nullptr);
        m_item = item;
        if (item)
            connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
    }
    m_title = title;
    m_backTitle = backTitle;
    // Needed for an unchanged item too, as the titles passed in may differ.
    rebuild();
}

// The item's own title wins; the one passed to showItem() serves when there is no item or its
// title is empty.
QString NavigationBar::title() const { return m_item && !m_item->title().isEmpty() ? m_item->title() : m_title; }

QSize NavigationBar::sizeHint() const { return {320, kHeight}; }

void NavigationBar::rebuild()
{
    for (QWidget *side : {m_left, m_right}) {
        while (QLayoutItem *entry = side->layout()->takeAt(0)) {
            delete entry->widget();
            delete entry;
        }
    }
    const QString title = m_item && !m_item->title().isEmpty() ? m_item->title() : m_title;
    m_titleLabel->setText(title);

    const bool hasLeft = m_item && !m_item->leftBarButtonItems().empty();
    // Left items take the place of the back button, and the item can also hide it outright.
    const bool showsBack = !m_backTitle.isEmpty() && !hasLeft && !(m_item && m_item->hidesBackButton());
    m_back->setVisible(showsBack);
    // Written in full on each rebuild, because layoutContent() may have put the short word in its
    // place.
    m_back->setText(QStringLiteral("‹ ") + m_backTitle);

    auto fill = [this](QWidget *side, const std::vector<BarButtonItem *> &items, const QString &prefix) {
        int index = 0;
        for (BarButtonItem *item : items) {
            // Names count from 0 on each side, in the order of the items.
            QPushButton *button = barButton(item->title(), prefix + QString::number(index++), m_appearance.tintColor, side);
            button->setEnabled(item->isEnabled());
            // With the item as receiver, the connection ends if the item is destroyed before the
            // button.
            connect(button, &QPushButton::clicked, item, &BarButtonItem::trigger);
            side->layout()->addWidget(button);
            // Shown now, so the side measures it before the bar lays out.
            button->show();
        }
    };
    if (m_item) {
        fill(m_left, m_item->leftBarButtonItems(), QStringLiteral("navigationLeftButton"));
        fill(m_right, m_item->rightBarButtonItems(), QStringLiteral("navigationRightButton"));
    }
    layoutContent();
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void NavigationBar::layoutContent()
{
    const int h = height();
    // Runs along as the x where the next part on the left begins.
    int left = kMargin;
    // isHidden(), not isVisible(): a bar laid out while hidden must still place its back button.
    if (!m_back->isHidden()) {
        // A long back title gives way to the plain word, as on the phone.
        const int maxWidth = width() / 3;
        // A bar 320 wide allows 106, so a back title asking for 130 is replaced. The width is then
        // taken from a fresh sizeHint(), since the text may just have changed.
        if (m_back->sizeHint().width() > maxWidth)
            m_back->setText(QStringLiteral("‹ Tilbake"));
        m_back->setGeometry(left, 0, m_back->sizeHint().width(), h);
        left += m_back->width();
    }
    // A side without buttons has a zero width and takes no room.
    const QSize leftSize = m_left->sizeHint();
    m_left->setGeometry(left, 0, leftSize.width(), h);
    left += leftSize.width();
    const QSize rightSize = m_right->sizeHint();
    m_right->setGeometry(width() - kMargin - rightSize.width(), 0, rightSize.width(), h);

    // The title stays centred on the bar, as wide as the buttons on both sides allow.
    const int side = std::max(left, rightSize.width() + kMargin) + kMargin;
    // The wider side sets the inset at both ends, which is what keeps the title centred. On a bar
    // of 320 with the left part ending at 80 and right buttons 50 wide, the inset is max(80, 58) +
    // 8 = 88 and the title gets 144. Wide buttons could make this negative, hence the floor of 0.
    const int titleWidth = std::max(0, width() - 2 * side);
    m_titleLabel->setGeometry(side, 0, titleWidth, h);
    const QFontMetrics metrics(m_titleLabel->font());
    // Read from the source again, not from the label, whose text may already be elided for a
    // narrower bar.
    const QString title = m_item && !m_item->title().isEmpty() ? m_item->title() : m_title;
    m_titleLabel->setText(metrics.elidedText(title, Qt::ElideRight, titleWidth));
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_appearance.backgroundColor);
    // Painted after the background, over its bottom row of pixels.
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_appearance.hairlineColor);
}

} // namespace platform
