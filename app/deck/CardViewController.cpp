#include "app/deck/CardViewController.h"

#include "app/cards/CardLinkRouter.h"
#include "app/cards/CardStore.h"
#include "app/deck/CardCollectionViewController.h"
#include "app/deck/DeckHooks.h"
#include "app/shell/Constants.h"
#include "app/tracking/Tracking.h"

#include <platform/ui/Button.h>
#include <platform/ui/NavigationController.h>

#include <QVBoxLayout>

namespace svk {

CardViewController::CardViewController(QObject *parent)
    : platform::ViewController(parent)
{
}

CardViewController::~CardViewController()
{
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void CardViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);

    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Constants::Colors::CARD_BACKGROUND);
    root->setPalette(palette);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_backButton = new platform::Button(QStringLiteral("‹ Tilbake"));
    m_backButton->setObjectName(QStringLiteral("cardBackButton"));
    m_backButton->setTitleColor(QColor(0x25, 0x37, 0x46));
    m_backButton->setContentPadding(QMargins(16, 12, 16, 12));
    // Wide enough that the title stays on one line.
    m_backButton->setMinimumSize(m_backButton->fontMetrics().horizontalAdvance(m_backButton->title()) + 48, 44);
    connect(m_backButton, &QAbstractButton::clicked, this, &CardViewController::backButtonPressed);
    layout->addWidget(m_backButton, 0, Qt::AlignLeft);

    m_webView = new platform::web::WebView;
    m_webView->setObjectName(QStringLiteral("detailWebView"));
    m_webView->setLoadsEndedPageAgain(QString::fromUtf8(Constants::EndedPage::MESSAGE),
                                      QString::fromUtf8(Constants::EndedPage::RETRY));
    m_webView->setDelegate(this);
    layout->addWidget(m_webView, 1);
    // Hidden until its page has loaded; the place stays reserved meanwhile.
    QSizePolicy policy = m_webView->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_webView->setSizePolicy(policy);
    m_webView->hide();

    // A card without a detail page shows nothing: the deck allows such a card, and card links and
    // the carousel's tap rule do not keep it from being opened.
    if (!m_card || !m_card->detailURL())
        return;
    m_webView->loadRequest(*m_card->detailURL());
    Tracking::sharedInstance().trackCardOpened(m_card->systemName());
}

void CardViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void CardViewController::backButtonPressed()
{
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->hide();
        m_webView->deleteLater();
    }
    if (platform::NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}

bool CardViewController::shouldStartLoad(platform::web::WebView &view, const QUrl &url,
                                         platform::web::WebView::NavigationType, bool isMainFrame)
{
    // A frame of the page is never taken for the page: the app's links count only from the page
    // itself, whose address the web host test reads.
    if (!isMainFrame)
        return !CardLinkRouter::isAppLinkScheme(url.scheme());
    return CardLinkRouter::shouldLoadRequest(url, view.url(), CardStore::sharedInstance().cards(), *this);
}

void CardViewController::didFinishLoad(platform::web::WebView &view, int httpStatus)
{
    view.show();
    emit pageLoaded(httpStatus);
}

void CardViewController::didFailLoad(platform::web::WebView &view, const QString &)
{
    // A page whose process ended for good, also before its first load finished: the message that
    // brings it back shows in its place.
    if (view.showsEndedPageMessage())
        view.show();
}

void CardViewController::pushInternalBrowser(const QUrl &url)
{
    if (const auto &open = DeckHooks::shared().openInAppBrowser)
        open(url, navigationController());
}

bool CardViewController::canOpenUrl(const QUrl &url)
{
    const auto &test = DeckHooks::shared().canOpenUrl;
    return test && test(url);
}

void CardViewController::openUrl(const QUrl &url)
{
    if (const auto &open = DeckHooks::shared().openUrl)
        open(url);
}

void CardViewController::openCard(qsizetype row, const CardPtr &card)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty())
        return;
    auto *carousel = qobject_cast<CardCollectionViewController *>(navigation->viewControllers().front());
    if (!carousel)
        return;
    carousel->showCard(static_cast<int>(row), card);
}

void CardViewController::presentInsuranceList(bool animated)
{
    if (const auto &present = DeckHooks::shared().presentClaims)
        present(*this, animated);
}

} // namespace svk
