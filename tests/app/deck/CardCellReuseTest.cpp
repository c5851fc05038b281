// A carousel cell given another card shows nothing of the card it had: from that moment it shows its
// own background until the new card's page is drawn, however long that page takes. The page's
// answer is held by the test, so the old page would stay in the engine's view all that time. Both
// when the deck changes under a cell and when the signed-out deck gives way to the signed-in one.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardConfigurationParser.h>
#include <app/cards/CardStore.h>
#include <app/cards/CardStoreFactory.h>
#include <app/deck/CardCollectionWebViewCell.h>
#include <app/shell/Constants.h>

#include <platform/net/UrlRequest.h>
#include <platform/webview/WebView.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace svk;

namespace cardcellreuse {

const bool cardCellReuseWebEngine = sessiontest::registerWebEngineEnvironment();

// The rows whose pages the carousel reports loaded since the recorder was made or restarted. Every
// load before is over by then: one that a deck change starts is the one reported.
class PageLoads {
public:
    explicit PageLoads(CardCollectionViewController &carousel)
        : m_connection(QObject::connect(&carousel, &CardCollectionViewController::cardPageLoaded,
                                        [this](int row, int) { m_rows.insert(row); }))
    {
    }
    ~PageLoads() { QObject::disconnect(m_connection); }
    void restart() { m_rows.clear(); }
    bool loaded(int row) const { return m_rows.count(row) > 0; }
    bool waitFor(const std::vector<int> &rows) const
    {
        return decktest::waitUntil([&] { return std::all_of(rows.begin(), rows.end(), [&](int row) { return loaded(row); }); },
                                   30000);
    }

private:
    std::set<int> m_rows;
    QMetaObject::Connection m_connection;
};

class CardCellReuse : public decktest::CleanDeckTest {
protected:
    void SetUp() override
    {
        CleanDeckTest::SetUp();
        if (HasFatalFailure())
            return;
        m_deckBefore = CardStore::sharedInstance().cards();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));
        for (int row : {0, 1})
            ASSERT_TRUE(deck->waitForCardPage(row)) << row;
        m_loads = std::make_unique<PageLoads>(*deck->carousel);
    }
    void TearDown() override
    {
        // The deck the other tests start from, its pages loaded before the window goes.
        if (m_loads) {
            m_loads->restart();
            CardStore::sharedInstance().setCards(m_deckBefore);
            EXPECT_TRUE(decktest::waitUntil([&] { return cellAt(1) && cellAt(1)->card() == m_deckBefore.at(1); }, 10000));
            std::vector<int> shown;
            for (const platform::IndexPath &indexPath : deck->carousel->cardCollectionView()->visibleIndexPaths())
                shown.push_back(indexPath.item());
            EXPECT_TRUE(m_loads->waitFor(shown));
            m_loads.reset();
        }
        CleanDeckTest::TearDown();
    }

    CardCollectionWebViewCell *cellAt(int row) const
    {
        return qobject_cast<CardCollectionWebViewCell *>(
            deck->carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(row)));
    }
    // What the window shows of the cell.
    QImage shown(const QWidget *cell) const
    {
        const QRect place = QRect(cell->mapTo(&deck->window, QPoint()), cell->size()).intersected(deck->window.rect());
        return deck->window.grab(place).toImage();
    }
    static int pixelsNot(const QImage &image, const QColor &colour)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) != colour;
        }
        return count;
    }
    static int magentaPixels(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                count += colour.red() > 200 && colour.blue() > 200 && colour.green() < 60;
            }
        }
        return count;
    }
    // Paints the page of the cell's card magenta, and waits until the window shows it so.
    void markPage(CardCollectionWebViewCell *cell) const
    {
        decktest::evaluate(cell->webView(), QStringLiteral(R"(
            const mark = document.createElement('div');
            mark.style.cssText = 'position:fixed;inset:0;background:#f0f;z-index:9999';
            document.body.appendChild(mark);
            true)"));
        ASSERT_TRUE(decktest::waitUntil([&] { return magentaPixels(shown(cell)) > 1000; }, 20000))
            << "the old card's page is on screen";
    }
    // While the new card's page is held: the cell shows its background only, nothing of the old page.
    void expectOnlyBackground(CardCollectionWebViewCell *cell, const char *when) const
    {
        const QImage image = shown(cell);
        EXPECT_EQ(magentaPixels(image), 0) << when << ": the old card's page shows";
        EXPECT_EQ(pixelsNot(image, Constants::Colors::CARD_BACKGROUND), 0) << when << ": not the cell's background";
    }
    // Released, the new card's page loads in the cell and is drawn there.
    void expectNewPageDrawn(decktest::HeldPage &held, CardCollectionWebViewCell *cell, int row, const QUrl &page) const
    {
        // Each look on the way, until the new page shows, finds nothing of the old one.
        int oldPageShown = 0;
        const auto newPageShown = [&] {
            const QImage image = shown(cell);
            oldPageShown += magentaPixels(image) > 0;
            return pixelsNot(image, Constants::Colors::CARD_BACKGROUND) > 100;
        };
        held.release();
        ASSERT_TRUE(decktest::waitUntil([&] { return newPageShown() && m_loads->loaded(row); }, 30000))
            << "the new card's page is not drawn";
        EXPECT_EQ(oldPageShown, 0) << "the old card's page showed as the new one came";
        EXPECT_EQ(cell->webView()->url(), page);
    }

    CardList m_deckBefore;
    std::unique_ptr<PageLoads> m_loads;
};

TEST_F(CardCellReuse, ACellGivenAnotherCardShowsItsBackgroundUntilTheNewPageIsDrawn)
{
    // "Velkommen" in front.
    deck->carousel->cardCollectionView()->scrollToItem(platform::IndexPath::forItem(1),
                                                       platform::CollectionView::ScrollPosition::CenteredHorizontally, false);
    ASSERT_TRUE(deck->waitForCardPage(2));
    CardCollectionWebViewCell *cell = cellAt(1);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->card()->systemName(), QStringLiteral("velkommen"));
    markPage(cell);
    if (HasFatalFailure())
        return;

    // A new deck whose second card is one the engine has never loaded.
    static int round = 0;
    CardList changed = m_deckBefore;
    QUrl page = changed.at(3)->cardURL();
    page.setQuery(QStringLiteral("holdt=%1").arg(++round));
    changed[1] = std::make_shared<Card>(QStringLiteral("Holdt"), page, std::nullopt, true, QStringLiteral("holdt"), 85);
    decktest::HeldPage held(page);
    m_loads->restart();
    CardStore::sharedInstance().setCards(changed);
    ASSERT_TRUE(decktest::waitUntil([&] { return cell->card() && cell->card()->systemName() == "holdt"; }, 10000));
    ASSERT_EQ(cellAt(1), cell) << "the cell keeps its place";
    expectOnlyBackground(cell, "as the cell gets the card");
    ASSERT_TRUE(held.waitUntilAsked());
    expectOnlyBackground(cell, "while the page is asked for");
    // The neighbours' pages, given again with the deck, load beside it.
    ASSERT_TRUE(m_loads->waitFor({0, 2}));
    expectOnlyBackground(cell, "once its neighbours' pages have loaded");

    expectNewPageDrawn(held, cell, 1, page);
}

// The BankID login closes: the carousel gets the signed-in deck and brings its first card after the
// login card, "Mine forsikringer", to the front, in the cell that showed "Velkommen".
TEST_F(CardCellReuse, AfterSignInTheCardInFrontNeverShowsTheSignedOutDecksPage)
{
    CardCollectionWebViewCell *cell = cellAt(1);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->card()->systemName(), QStringLiteral("velkommen"));
    markPage(cell);
    if (HasFatalFailure())
        return;

    sessiontest::Backend::shared().signInOnTheWeb();
    const sessiontest::Reply reply = sessiontest::send(platform::UrlRequest(CardStoreFactory::kortstokkAddress()));
    ASSERT_TRUE(reply.data);
    const CardList signedIn = CardConfigurationParser::parse(*reply.data);
    ASSERT_GE(signedIn.size(), 3);
    ASSERT_EQ(signedIn.at(1)->systemName(), QStringLiteral("oversikt"));
    const QUrl page = signedIn.at(1)->cardURL();
    decktest::HeldPage held(page);

    // The session hands over the customer's deck, then reports the sign-in (whose handler the
    // carousel runs here: the notification would also start the device's registration).
    CardStore::sharedInstance().setCards(signedIn);
    ASSERT_TRUE(decktest::waitUntil([&] { return cell->card() && cell->card()->systemName() == "oversikt"; }, 10000));
    ASSERT_EQ(cellAt(1), cell);
    expectOnlyBackground(cell, "as the signed-in deck comes");
    m_loads->restart();
    deck->carousel->userDidLogin();
    EXPECT_EQ(deck->carousel->currentCardSystemName(), QStringLiteral("oversikt"));
    ASSERT_EQ(cellAt(1), cell);
    expectOnlyBackground(cell, "in front");
    ASSERT_TRUE(held.waitUntilAsked());
    expectOnlyBackground(cell, "while the page is asked for");
    ASSERT_TRUE(m_loads->waitFor({0, 2}));
    expectOnlyBackground(cell, "once its neighbours' pages have loaded");

    expectNewPageDrawn(held, cell, 1, page);
}

} // namespace cardcellreuse
