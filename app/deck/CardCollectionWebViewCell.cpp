#include "app/deck/CardCollectionWebViewCell.h"

namespace svk {

CardCollectionWebViewCell::CardCollectionWebViewCell(QWidget *parent)
    : CardCollectionViewCell(parent)
    , m_webView(new platform::web::WebView(this))
{
    m_webView->setObjectName(QStringLiteral("cardWebView"));
    // The card front is a face to tap, not a page to use: a tap goes to the cell (and opens the
    // card), a swipe turns the carousel's page, and the page only scrolls up and down.
    m_webView->setHandsHorizontalDragsToParent(true, platform::web::HorizontalDragHandoff::PageKeeps::Scrolling);
    m_webView->setFocusPolicy(Qt::NoFocus);
    m_webView->setDelegate(this);
    placeWebView(m_webView);
}

CardCollectionWebViewCell::~CardCollectionWebViewCell()
{
    m_webView->setDelegate(nullptr);
}

void CardCollectionWebViewCell::didFinishLoad(platform::web::WebView &view, int httpStatus)
{
    emit pageDidFinishLoad(&view, httpStatus);
}

void CardCollectionWebViewCell::didFailLoad(platform::web::WebView &view, const QString &)
{
    pageDidFail(view);
}

} // namespace svk
