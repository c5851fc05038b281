#include "app/deck/CardCollectionViewCell.h"

#include "app/shell/Constants.h"

#include <platform/webview/WebView.h>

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

void CardCollectionViewCell::placeWebView(platform::web::WebView *webView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 24);
    layout->addWidget(webView);
    // The deck's pages all share one process, so every cell on screen hears of its end at once,
    // and each brings its own page back.
    webView->setLoadsEndedPageAgain(QString::fromUtf8(Constants::EndedPage::MESSAGE),
                                    QString::fromUtf8(Constants::EndedPage::RETRY));
}

void CardCollectionViewCell::loadPage(const QUrl &url)
{
    webView()->loadRequest(url);
}

} // namespace svk
