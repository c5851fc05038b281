#include "app/deck/CardCollectionViewCell.h"

#include "app/shell/Constants.h"

#include <QPainter>
#include <QVBoxLayout>

namespace svk {

CardCollectionViewCell::CardCollectionViewCell(QWidget *parent)
    : platform::CollectionViewCell(parent)
{
}

void CardCollectionViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Constants::Colors::CARD_BACKGROUND);
}

void CardCollectionViewCell::placeWebView(QWidget *webView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 24);
    layout->addWidget(webView);
}

} // namespace svk
