#pragma once

#include "app/cards/Card.h"
#include "app/deck/CardCollectionViewCell.h"

#include <platform/webview/WebView.h>

namespace svk {

// The carousel's cell of every card after the first: the card's front page in a web view. The page
// takes no clicks: a tap selects the cell (and opens the card), a swipe turns the carousel's page,
// and a vertical drag or the wheel scrolls the page.
// Reports each finished load of its page.
class CardCollectionWebViewCell : public CardCollectionViewCell, private platform::web::WebView::Delegate {
    Q_OBJECT
public:
    static constexpr char REUSE_IDENTIFIER[] = "CardCell";

    explicit CardCollectionWebViewCell(QWidget *parent = nullptr);
    ~CardCollectionWebViewCell() override;

    platform::web::WebView *webView() const override { return m_webView; }
    const CardPtr &card() const { return m_card; }
    void setCard(CardPtr card) { m_card = std::move(card); }

private:
    void didFinishLoad(platform::web::WebView &view, int httpStatus) override;
    void didFailLoad(platform::web::WebView &view, const QString &error) override;

    platform::web::WebView *m_webView;
    CardPtr m_card;
};

} // namespace svk
