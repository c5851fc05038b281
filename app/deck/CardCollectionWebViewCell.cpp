#include "app/deck/CardCollectionWebViewCell.h"

namespace svk {

CardCollectionWebViewCell::CardCollectionWebViewCell(QWidget *parent)
    : CardCollectionViewCell(parent)
    , m_webView(new platform::web::WebView(this))
{
    m_webView->setObjectName(QStringLiteral("cardWebView"));
    // Clicks pass through the page to the cell: the card front is a face to tap, not a page to use.
    m_webView->setAttribute(Qt::WA_TransparentForMouseEvents);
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

} // namespace svk
