#pragma once

#include "app/cards/Card.h"
#include "app/deck/CardCollectionWebViewCell.h"
#include "app/deck/LoginMethodSelectedDelegate.h"
#include "app/deck/SignedInWithoutCardsView.h"
#include "app/launch/LaunchPresenter.h"

#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/CollectionView.h>
#include <platform/ui/CollectionViewDataSource.h>
#include <platform/ui/CollectionViewDelegate.h>
#include <platform/ui/ViewController.h>

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace platform::web {
class WebView;
}

namespace svk {

// The app's home screen: the card deck as a carousel of web pages, one card a page, each page 60
// points narrower than the screen so that the neighbours show at the edges (only the card in front
// takes keys: the collection view withholds them from the neighbours). The first card is the
// login card; a tap on another card opens its detail screen when the customer may see it (signed
// in, or the card allows it). Keeps the pages supplied with the install identifier, the customer,
// the country and the travel cards through the page data bridge, reports the card in front to
// usage tracking, and opens a travel card that a deep link asked for before sign-in. While a
// signed-in customer has no deck to show, a stand-in takes the carousel's place
// (SignedInWithoutCardsView), never an empty window or the signed-out deck; a swap while the screen
// is on top takes the keys along, to the stand-in's "Logg ut" or to the card in front. It keeps no
// copy of the deck: every count and cell reads the card store at that moment. Main thread; the
// notifications it observes may come on any thread and are taken over to the main queue.
class CardCollectionViewController : public platform::ViewController,
                                     public platform::CollectionViewDataSource,
                                     public platform::CollectionViewDelegate,
                                     public LoginMethodSelectedDelegate {
    Q_OBJECT
public:
    static constexpr qreal PAGE_WIDTH_OFFSET = 60.0;
    static constexpr char LOGIN_CARD_SYSTEM_NAME[] = "innlogging-utlogging";

    explicit CardCollectionViewController(QObject *parent = nullptr);
    ~CardCollectionViewController() override;

    // Where remembered deep links are opened (the app's navigation).
    void setLaunchPresenter(std::weak_ptr<LaunchPresenter> presenter) { m_presenter = std::move(presenter); }

    platform::CollectionView *cardCollectionView() const { return m_collection; }
    SignedInWithoutCardsView *signedInWithoutCardsView() const { return m_withoutCards; }
    CardCollectionWebViewCell *selectedCardCell() const { return m_selectedCardCell; }
    const std::optional<LoginMethod> &selectedLoginMethod() const { return m_selectedLoginMethod; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void onUserLogout();
    void reloadCollectionView();
    void userDidLogin();
    // Whether a tap on `card` opens its detail screen.
    static bool mayOpenDetail(const CardPtr &card, bool loggedIn);
    CardPtr selectedCard() const;
    // Opens the card at `row` as a tap does; false when it may not be opened.
    bool openCardAt(int row);
    // Scrolls to `row` (centred, no animation) and pushes a detail screen for `card`, animated.
    void showCard(int row, const CardPtr &card);

    void webViewDidFinishLoad(platform::web::WebView *webView);
    void writeUniqueIdentifierToLocalStorage();
    // The customer the app holds, to the pages, while signed in (at start: the launch's restored one).
    void writeSignedInCustomerToLocalStorage();

    // The page the carousel comes to rest on when the finger lifts at offset `x` with the
    // platform's proposed target `target` and horizontal velocity `velocity`.
    static qreal pagedOffset(qreal x, qreal target, qreal velocity, qreal pageWidth, qreal contentWidth);
    // The system name of the card in front, from the visible rows (ascending) and their cards.
    std::optional<QString> currentCardSystemName() const;
    void registerScreenViewInGoogleAnalytics();

    // CollectionViewDataSource
    int collectionViewNumberOfItemsInSection(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *collectionViewCellForItemAtIndexPath(platform::CollectionView *collectionView,
                                                                       const platform::IndexPath &indexPath) override;
    // CollectionViewDelegate
    QSizeF collectionViewSizeForItemAtIndexPath(platform::CollectionView *collectionView,
                                                const platform::IndexPath &indexPath) override;
    QMarginsF collectionViewInsetForSectionAtIndex(platform::CollectionView *collectionView, int section) override;
    qreal collectionViewMinimumLineSpacingForSectionAtIndex(platform::CollectionView *collectionView, int section) override;
    void collectionViewDidSelectItemAtIndexPath(platform::CollectionView *collectionView,
                                                const platform::IndexPath &indexPath) override;
    void scrollViewWillEndDragging(platform::ScrollView *scrollView, QPointF velocity, QPointF *targetContentOffset) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView *scrollView) override;
    // LoginMethodSelectedDelegate
    void loginMethodSelected(const LoginMethod &method) override;

signals:
    // A card page finished loading (tests and benchmarks wait for it).
    void cardPageLoaded(int row, int httpStatus);

private:
    void observe(const char *name, std::function<void(const platform::Notification &)> handler);
    void hideNavigationBar();
    void connectPageLoads(CardCollectionViewCell *cell);
    // The stand-in in the carousel's place while the store awaits a signed-in customer's deck, the
    // carousel otherwise; the keys go along with a swap on screen.
    void showStandInWhileNoDeck();

    QPointer<platform::CollectionView> m_collection;
    QPointer<SignedInWithoutCardsView> m_withoutCards;
    QPointer<CardCollectionWebViewCell> m_selectedCardCell;
    std::optional<LoginMethod> m_selectedLoginMethod;
    bool m_startOnFirstCard = false;
    bool m_firstCardAfterStandIn = false; // the customer's deck has taken the stand-in's place
    std::weak_ptr<LaunchPresenter> m_presenter;
    std::vector<platform::NotificationCenter::Token> m_observers;
};

} // namespace svk
