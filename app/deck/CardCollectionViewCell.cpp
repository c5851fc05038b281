#include "app/deck/CardCollectionViewCell.h"

#include "app/shell/Constants.h"

#include <platform/dispatch/Dispatch.h>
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

void CardCollectionViewCell::placeWebView(QWidget *webView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 24);
    layout->addWidget(webView);
}

void CardCollectionViewCell::loadPage(const QUrl &url)
{
    m_page = url;
    m_loadsPageAgain = true;
    webView()->loadRequest(url);
}

void CardCollectionViewCell::pageDidFail(platform::web::WebView &view)
{
    // A page that could not load stays as it is (the carousel's next reload tries it again); a page
    // whose process ended is gone until it is loaded again. The deck's pages all share one
    // process, so every cell on screen hears of its end at once, and each loads its own page.
    if (!view.pageProcessEnded() || !m_loadsPageAgain || !isVisible())
        return;
    m_loadsPageAgain = false;
    // After the engine's report of the end, not inside it.
    platform::MainQueue::async(this, [this] { webView()->loadRequest(m_page); });
}

} // namespace svk
