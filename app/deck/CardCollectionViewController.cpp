#include "app/deck/CardCollectionViewController.h"

#include "app/cards/CardStore.h"
#include "app/deck/CardCollectionLoginCell.h"
#include "app/deck/CardCollectionWebViewCell.h"
#include "app/deck/CardViewController.h"
#include "app/deck/DeckHooks.h"
#include "app/deck/JavascriptExecutor.h"
#include "app/deck/SignedInWithoutCardsView.h"
#include "app/launch/DeepLink.h"
#include "app/session/SignInGeneration.h"
#include "app/session/StoredPreferences.h"
#include "app/session/UserManager.h"
#include "app/shell/Constants.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"
#include "app/shell/UniqueIdentifier.h"
#include "app/tracking/Tracking.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/ui/KeyboardWithheld.h>
#include <platform/ui/NavigationController.h>
#include <platform/webview/WebView.h>

#include <QJsonValue>
#include <QLayout>
#include <QVBoxLayout>

#include <cmath>

namespace svk {

namespace {
const CardList &cards()
{
    return CardStore::sharedInstance().cards();
}
} // namespace

CardCollectionViewController::CardCollectionViewController(QObject *parent)
    : platform::ViewController(parent)
{
    setTitle(QStringLiteral("Solvarkin"));
}

CardCollectionViewController::~CardCollectionViewController()
{
    for (const auto &token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void CardCollectionViewController::observe(const char *name, std::function<void(const platform::Notification &)> handler)
{
    QPointer<CardCollectionViewController> self(this);
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(name), nullptr, [self, handler](const platform::Notification &notification) {
            // Posted on any thread; the screen and the bridge belong to the main thread.
            platform::MainQueue::async(self, [handler, notification] { handler(notification); });
        }));
}

void CardCollectionViewController::hideNavigationBar()
{
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void CardCollectionViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    observe(Notification::LOGIN_SUCCESS, [this](const platform::Notification &) { userDidLogin(); });
    observe(Notification::NEW_CARD_CONFIG_AVAILABLE, [this](const platform::Notification &) { reloadCollectionView(); });
    observe(Notification::LOGOUT_ALERT_DISPLAYED, [this](const platform::Notification &) { onUserLogout(); });
    observe(Notification::LOCATION_UPDATE, [](const platform::Notification &notification) {
        const QVariant object = notification.userInfo.value(QString::fromLatin1(Notification::OBJECT_KEY));
        if (object.typeId() == QMetaType::QString)
            JavascriptExecutor::sharedInstance().writeLocationToLocalStorage(object.toString());
    });
    observe(Notification::REISEKORT_RETRIEVED, [](const platform::Notification &notification) {
        const QVariant object = notification.userInfo.value(QString::fromLatin1(Notification::OBJECT_KEY));
        // Looked at again here, where the pages are written and a sign-out's clearing of them runs
        // after it: travel cards of a sign-in that has changed since never reach a page.
        const QVariant signIn = notification.userInfo.value(QString::fromLatin1(Notification::SIGN_IN_KEY));
        if (!signIn.isValid() || !SignInGeneration::isCurrent(SignInState{signIn.toULongLong(), true}))
            return;
        if (object.isValid())
            JavascriptExecutor::sharedInstance().writeReisekortToLocalstorage(QJsonValue::fromVariant(object));
    });
    observe(Notification::USER_UPDATED, [](const platform::Notification &) {
        JavascriptExecutor::sharedInstance().writeKundeToLocalStorage(*UserManager::sharedInstance().getUser());
    });

    hideNavigationBar();

    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Constants::Colors::CARD_BACKGROUND);
    palette.setColor(QPalette::Base, Constants::Colors::CARD_BACKGROUND);
    root->setPalette(palette);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_collection = new platform::CollectionView(platform::FlowLayout::ScrollDirection::Horizontal);
    m_collection->setObjectName(QStringLiteral("cardCollectionView"));
    m_collection->registerClass(QString::fromLatin1(CardCollectionWebViewCell::REUSE_IDENTIFIER),
                                [] { return new CardCollectionWebViewCell; });
    m_collection->registerClass(QString::fromLatin1(CardCollectionLoginCell::REUSE_IDENTIFIER),
                                [] { return new CardCollectionLoginCell; });
    m_collection->setPagingEnabled(true);
    m_collection->setPageSize(QSizeF(-PAGE_WIDTH_OFFSET, 0));
    // A drag's page is chosen here, when the finger lifts (scrollViewWillEndDragging).
    m_collection->setDelegateTurnsPages(true);
    m_collection->viewport()->setAutoFillBackground(true);
    m_collection->viewport()->setPalette(palette);
    m_collection->setPalette(palette);
    m_collection->setFrameShape(QFrame::NoFrame);
    m_collection->setDataSource(this);
    m_collection->setDelegate(this);
    layout->addWidget(m_collection);
    m_withoutCards = new SignedInWithoutCardsView;
    m_withoutCards->hide();
    layout->addWidget(m_withoutCards);
    // The first reload, and with it the first page loads, come with the first appearance.

    // A signed-in customer starts on the first card after the login card, once the carousel has its size.
    m_startOnFirstCard = UserManager::sharedInstance().isKnownToBeLoggedIn();
    writeUniqueIdentifierToLocalStorage();
    writeSignedInCustomerToLocalStorage();
}

void CardCollectionViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    hideNavigationBar();
    reloadCollectionView();
}

void CardCollectionViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    if (m_startOnFirstCard && m_collection) {
        m_startOnFirstCard = false;
        m_collection->layoutIfNeeded();
        if (m_collection->numberOfItemsInSection(0) >= 2)
            m_collection->scrollToItem(platform::IndexPath::forItem(1),
                                       platform::CollectionView::ScrollPosition::CenteredHorizontally, true);
    }
    StoredPreferences preferences(platform::UserDefaults::standard());
    const auto presenter = m_presenter.lock();
    DeepLink::openRememberedLink(cards(), UserManager::sharedInstance().isKnownToBeLoggedIn(), preferences, presenter.get());
}

void CardCollectionViewController::showStandInWhileNoDeck()
{
    if (!m_collection || !m_withoutCards)
        return;
    const CardStore &store = CardStore::sharedInstance();
    const bool standIn = store.awaitsSignedInDeck();
    // Before it shows: the cards on their way, or, once a fetch of the sign-in has failed, not now.
    m_withoutCards->setFetchFailed(standIn && store.signedInDeckFetchFailed());
    QWidget *const coming = standIn ? static_cast<QWidget *>(m_withoutCards) : m_collection;
    QWidget *const going = standIn ? static_cast<QWidget *>(m_collection) : m_withoutCards;
    if (coming->isVisibleTo(view()) && !going->isVisibleTo(view()))
        return;
    // The customer's deck in the stand-in's place: he starts on its first card after the login card.
    m_firstCardAfterStandIn = m_firstCardAfterStandIn || (m_withoutCards->isVisibleTo(view()) && !standIn);
    // A swap on screen takes the keys along while they are on this screen: in the view that goes, or
    // with the window itself while this screen is the one on top (as the window holds them when it
    // opens, which it still does for the view this screen first appears with).
    QWidget *window = view()->window();
    QWidget *focused = window->focusWidget();
    const bool keysHere = isAppeared() && !platform::KeyboardWithheld::isWithheld(view())
                          && (!focused || focused == window || focused == going || going->isAncestorOf(focused));
    coming->show();
    going->hide();
    // Laid out again now: showing the one that comes laid it out beside the one still shown, in
    // half the carousel's place, and the one that goes leaves its half to it only at the next pass
    // of the event loop; until then it would be drawn there, and take a click meant for it there.
    if (QLayout *layout = coming->parentWidget()->layout())
        layout->activate();
    if (!keysHere)
        return;
    // To "Logg ut" on the stand-in; to the carousel, which hands them to the card in front once it
    // has laid its cards out (the reload that follows) and the arrows turn it from there.
    if (standIn)
        m_withoutCards->signOutButton()->setFocus(Qt::OtherFocusReason);
    else
        m_collection->setFocus(Qt::OtherFocusReason);
}

void CardCollectionViewController::reloadCollectionView()
{
    showStandInWhileNoDeck();
    // A carousel that is not on screen loads its pages when it shows.
    if (!m_collection || !m_collection->isVisible())
        return;
    // The page in front stays in front across a reload.
    const QPointF offset = m_collection->contentOffset();
    m_collection->reloadData();
    m_collection->setContentOffset(offset);
    if (m_firstCardAfterStandIn && m_collection->numberOfItemsInSection(0) >= 2) {
        m_firstCardAfterStandIn = false;
        m_collection->scrollToItem(platform::IndexPath::forItem(1), platform::CollectionView::ScrollPosition::CenteredHorizontally,
                                   false);
    }
}

void CardCollectionViewController::onUserLogout()
{
    // The pages' storage was emptied as the sign-out ended (its entry in CustomerDataStores).
    reloadCollectionView();
}

void CardCollectionViewController::userDidLogin()
{
    if (!m_collection)
        return;
    m_collection->reloadData();
    if (m_collection->numberOfItemsInSection(0) >= 2)
        m_collection->scrollToItem(platform::IndexPath::forItem(1), platform::CollectionView::ScrollPosition::CenteredHorizontally,
                                   false);
    registerScreenViewInGoogleAnalytics();
}

bool CardCollectionViewController::mayOpenDetail(const CardPtr &card, bool loggedIn)
{
    return card && (loggedIn || card->alwaysAllowDetail());
}

CardPtr CardCollectionViewController::selectedCard() const
{
    if (!m_collection)
        return nullptr;
    const auto selected = m_collection->indexPathsForSelectedItems();
    if (selected.empty())
        return nullptr;
    const int row = selected.front().item();
    return row >= 0 && row < cards().size() ? cards().at(row) : nullptr;
}

void CardCollectionViewController::collectionViewDidSelectItemAtIndexPath(platform::CollectionView *,
                                                                          const platform::IndexPath &indexPath)
{
    openCardAt(indexPath.item());
}

bool CardCollectionViewController::openCardAt(int row)
{
    if (!m_collection || row < 0 || row >= cards().size())
        return false;
    if (m_collection->indexPathsForSelectedItems().empty() || m_collection->indexPathsForSelectedItems().front().item() != row)
        m_collection->selectItem(platform::IndexPath::forItem(row), false);
    const CardPtr card = selectedCard();
    // The selection is the tap's only trace: it is cleared so that the same card can be tapped again.
    m_collection->deselectItem(platform::IndexPath::forItem(row), false);
    if (!mayOpenDetail(card, UserManager::sharedInstance().isKnownToBeLoggedIn()))
        return false;
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return false;
    if (auto *cell = qobject_cast<CardCollectionWebViewCell *>(m_collection->cellForItem(platform::IndexPath::forItem(row))))
        m_selectedCardCell = cell;
    auto detail = std::make_unique<CardViewController>();
    detail->setCard(card);
    navigation->pushViewController(std::move(detail), true);
    return true;
}

void CardCollectionViewController::showCard(int row, const CardPtr &card)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation || !card)
        return;
    if (m_collection)
        m_collection->scrollToItem(platform::IndexPath::forItem(row), platform::CollectionView::ScrollPosition::CenteredHorizontally,
                                   false);
    auto detail = std::make_unique<CardViewController>();
    detail->setCard(card);
    navigation->pushViewController(std::move(detail), true);
}

void CardCollectionViewController::loginMethodSelected(const LoginMethod &method)
{
    m_selectedLoginMethod = method;
    if (const auto &showLogin = DeckHooks::shared().showLogin)
        showLogin(method, *this);
}

int CardCollectionViewController::collectionViewNumberOfItemsInSection(platform::CollectionView *, int)
{
    return static_cast<int>(cards().size());
}

platform::CollectionViewCell *CardCollectionViewController::collectionViewCellForItemAtIndexPath(
    platform::CollectionView *collectionView, const platform::IndexPath &indexPath)
{
    const int row = indexPath.item();
    const CardPtr card = row < cards().size() ? cards().at(row) : nullptr;
    if (row == 0) {
        auto *cell = static_cast<CardCollectionLoginCell *>(
            collectionView->dequeueReusableCell(QString::fromLatin1(CardCollectionLoginCell::REUSE_IDENTIFIER), indexPath));
        cell->setLoginMethodSelectedDelegate(this);
        connectPageLoads(cell);
        if (card)
            cell->loadPage(card->cardURL());
        cell->update();
        return cell;
    }
    auto *cell = static_cast<CardCollectionWebViewCell *>(
        collectionView->dequeueReusableCell(QString::fromLatin1(CardCollectionWebViewCell::REUSE_IDENTIFIER), indexPath));
    cell->setCard(card);
    connectPageLoads(cell);
    if (card)
        cell->loadPage(card->cardURL());
    return cell;
}

void CardCollectionViewController::connectPageLoads(CardCollectionViewCell *cell)
{
    if (cell->property("svkCarouselConnected").toBool())
        return;
    cell->setProperty("svkCarouselConnected", true);
    QPointer<CardCollectionViewCell> guarded(cell);
    connect(cell, &CardCollectionViewCell::pageDidFinishLoad, this,
            [this, guarded](platform::web::WebView *webView, int status) {
                // Only the card cells feed the page data bridge; the login page keeps to itself.
                if (qobject_cast<CardCollectionWebViewCell *>(guarded))
                    webViewDidFinishLoad(webView);
                if (guarded && m_collection) {
                    if (const auto indexPath = m_collection->indexPathForCell(guarded))
                        emit cardPageLoaded(indexPath->item(), status);
                }
            });
}

QSizeF CardCollectionViewController::collectionViewSizeForItemAtIndexPath(platform::CollectionView *collectionView,
                                                                         const platform::IndexPath &)
{
    const QSizeF bounds = collectionView->boundsSize();
    return {std::max<qreal>(1, bounds.width() - PAGE_WIDTH_OFFSET), std::max<qreal>(1, bounds.height())};
}

QMarginsF CardCollectionViewController::collectionViewInsetForSectionAtIndex(platform::CollectionView *, int)
{
    return {PAGE_WIDTH_OFFSET / 2, 0, PAGE_WIDTH_OFFSET / 2, 0};
}

qreal CardCollectionViewController::collectionViewMinimumLineSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    return 0;
}

qreal CardCollectionViewController::pagedOffset(qreal x, qreal target, qreal velocity, qreal pageWidth, qreal contentWidth)
{
    if (pageWidth <= 0)
        return 0;
    const qreal position = x / pageWidth;
    const qreal index = x == target ? std::round(position) : velocity > 0 ? std::ceil(position) : std::floor(position);
    qreal offset = pageWidth * index;
    if (offset < 0)
        offset = 0;
    else if (offset > contentWidth - pageWidth)
        offset = std::floor(offset / pageWidth) * pageWidth - pageWidth;
    return offset;
}

void CardCollectionViewController::scrollViewWillEndDragging(platform::ScrollView *scrollView, QPointF velocity,
                                                             QPointF *targetContentOffset)
{
    const qreal pageWidth = scrollView->boundsSize().width() - PAGE_WIDTH_OFFSET;
    const qreal x = scrollView->contentOffset().x();
    const qreal offset = pagedOffset(x, targetContentOffset->x(), velocity.x(), pageWidth, scrollView->contentSize().width());
    // The platform's own deceleration ends where the finger left off; the page turn is ours.
    targetContentOffset->setX(x);
    scrollView->setContentOffset(QPointF(offset, targetContentOffset->y()), true);
}

void CardCollectionViewController::scrollViewDidEndScrollingAnimation(platform::ScrollView *)
{
    registerScreenViewInGoogleAnalytics();
}

std::optional<QString> CardCollectionViewController::currentCardSystemName() const
{
    if (!m_collection)
        return std::nullopt;
    const std::vector<platform::IndexPath> visible = m_collection->visibleIndexPaths();
    platform::IndexPath taken;
    if (visible.size() == 2) {
        if (visible.front().item() == 0)
            return QString::fromLatin1(LOGIN_CARD_SYSTEM_NAME);
        taken = visible.at(1);
    } else if (visible.size() == 3) {
        taken = visible.at(1);
    } else {
        return std::nullopt;
    }
    auto *cell = qobject_cast<CardCollectionWebViewCell *>(m_collection->cellForItem(taken));
    if (!cell || !cell->card() || cell->card()->systemName().isEmpty())
        return std::nullopt;
    return cell->card()->systemName();
}

void CardCollectionViewController::registerScreenViewInGoogleAnalytics()
{
    logInfo(QStringLiteral("Registering screenview in google analytics"), "registerScreenViewInGoogleAnalytics()");
    if (const std::optional<QString> name = currentCardSystemName())
        Tracking::sharedInstance().trackCardFrontpage(*name);
}

void CardCollectionViewController::webViewDidFinishLoad(platform::web::WebView *webView)
{
    JavascriptExecutor &bridge = JavascriptExecutor::sharedInstance();
    bridge.setMostRecentlyLoadedWebView(webView);
    bridge.flushExecutor();
}

void CardCollectionViewController::writeUniqueIdentifierToLocalStorage()
{
    JavascriptExecutor::sharedInstance().writeUniqueIdentifierToLocalStorage(UniqueIdentifier::sharedInstance().get());
}

void CardCollectionViewController::writeSignedInCustomerToLocalStorage()
{
    // The launch restores the stored customer and says so ("USER_UPDATED") before this screen is
    // made and listens: without this, his pages would wait for a deck that succeeds to name him.
    // The customer is read before the token's state: a sign-out deletes the token before its
    // clean-up clears the pages (CustomerDataStores), so a customer read while the token is still
    // known to be there has his pages' clearing, if a sign-out follows, queued after this write.
    const UserModelPtr user = UserManager::sharedInstance().getUser();
    if (UserManager::sharedInstance().isKnownToBeLoggedIn())
        JavascriptExecutor::sharedInstance().writeKundeToLocalStorage(*user);
}

} // namespace svk
