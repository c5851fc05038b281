// The card transition as the customer sees it: a card opened from the carousel grows alone (the
// carousel's picture behind it no longer holds it), going back shows the card that was opened, in
// its place, for the whole return, and a card tapped while the carousel comes back opens. Frames
// are taken from the window while the transition runs, on an animation clock that the test turns.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardStore.h>
#include <app/deck/CardCollectionWebViewCell.h>
#include <app/deck/CardTransition.h>
#include <app/deck/JavascriptExecutor.h>

#include <platform/webview/WebView.h>

#include <QAnimationDriver>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace svk;
using decktest::DeckWindow;

namespace cardtransition {

const bool cardTransitionWebEngine = sessiontest::registerWebEngineEnvironment();

// Runs the app's animations only when the test turns it, a step at a time.
class SteppedAnimations final : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }
    // Counted from the driver's start: animations that begin after all others have ended start
    // the driver anew, and their time begins then.
    qint64 elapsed() const override { return m_ms - m_startedAt; }
    void start() override
    {
        m_startedAt = m_ms;
        QAnimationDriver::start();
    }
    void step(int ms)
    {
        m_ms += ms;
        advance();
        QCoreApplication::processEvents();
    }

private:
    qint64 m_ms = 0;
    qint64 m_startedAt = 0;
};

// How far a pixel leans to magenta, the colour of the marks put on the opened card's page.
int magenta(const QImage &frame, QPoint at)
{
    const QColor colour = frame.pixelColor(at);
    return (colour.red() + colour.blue()) / 2 - colour.green();
}

class CardTransitionFrames : public decktest::CleanDeckTest {
protected:
    void SetUp() override
    {
        CleanDeckTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));
        // The first card after the login card in front, its neighbours at the edges.
        deck->carousel->cardCollectionView()->scrollToItem(
            platform::IndexPath::forItem(1), platform::CollectionView::ScrollPosition::CenteredHorizontally, false);
        for (int row : {0, 1, 2})
            ASSERT_TRUE(deck->waitForCardPage(row)) << row;
    }
    QImage frame() const { return deck->window.grab().toImage(); }
    QPoint centreOf(const QWidget *widget) const { return widget->mapTo(&deck->window, widget->rect().center()); }
    void tap(const QWidget *widget) const
    {
        QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, centreOf(widget));
    }
    // Turns the clock until no transition runs (at most `limitMs`).
    void finishTransition(SteppedAnimations &clock, int limitMs = 3000) const
    {
        for (int ms = 0; deck->navigation->isTransitioning() && ms < limitMs; ms += 10)
            clock.step(10);
    }

    decktest::HookRecorder hooks;
};

} // namespace cardtransition

using cardtransition::CardTransitionFrames;
using cardtransition::magenta;

TEST_F(CardTransitionFrames, TheOpenedCardGrowsAloneAndComesBackInItsPlace)
{
    // "velkommen" is in front.
    platform::CollectionView *carousel = deck->carousel->cardCollectionView();
    auto *opened = qobject_cast<CardCollectionWebViewCell *>(carousel->cellForItem(platform::IndexPath::forItem(1)));
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->card()->systemName(), QStringLiteral("velkommen"));
    platform::web::WebView *page = opened->webView();
    // The page in white with two magenta marks: a square near its top and a strip near its foot.
    decktest::evaluate(page, QStringLiteral(R"(
        for (const css of ['inset:0;background:#fff;z-index:9997',
                           'left:40px;top:100px;width:120px;height:120px;background:#f0f;z-index:9998',
                           'left:0;bottom:60px;width:120px;height:40px;background:#f0f;z-index:9998']) {
            const mark = document.createElement('div');
            mark.style.cssText = 'position:fixed;' + css;
            document.body.appendChild(mark);
        }
        true)"));
    const QPoint pageOrigin = page->mapTo(&deck->window, QPoint());
    const QPoint square = pageOrigin + QPoint(100, 160);
    // Just inside the strip's top edge: the card grown by more than a few hundredths has moved
    // the strip below this point, and shows its white page here.
    const QPoint strip = pageOrigin + QPoint(60, page->height() - 100 + 3);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shown = frame();
        return magenta(shown, square) > 200 && magenta(shown, strip) > 200;
    }, 20000)) << "the marks are on screen";

    cardtransition::SteppedAnimations clock;
    // Opening: a tap on the card. After its first frames the strip's place shows the grown card's
    // white page, never the strip of a second card in the carousel's picture behind it.
    QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, centreOf(opened));
    ASSERT_TRUE(deck->navigation->isTransitioning());
    int frames = 0, worst = -255;
    for (int ms = 0; deck->navigation->isTransitioning() && ms < 2000; ms += 10) {
        clock.step(10);
        const QImage shown = frame();
        if (++frames > 3)
            worst = std::max(worst, magenta(shown, strip));
    }
    EXPECT_FALSE(deck->navigation->isTransitioning());
    EXPECT_GT(frames, 20);
    EXPECT_LT(worst, 10) << "the card shows twice while it grows";
    CardViewController *detail = deck->topDetail();
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->card()->systemName(), QStringLiteral("velkommen"));
    EXPECT_EQ(deck->carousel->selectedCardCell(), opened);

    // Going back: the card that was opened stays in front, in its cell, and every frame of the
    // second half of the return shows its page there.
    auto *back = detail->view()->findChild<QWidget *>(QStringLiteral("cardBackButton"));
    ASSERT_TRUE(back);
    QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, centreOf(back));
    ASSERT_TRUE(deck->navigation->isTransitioning());
    int returnFrames = 0, inItsCell = 0, shownInFront = 0, late = 0;
    for (int ms = 10; deck->navigation->isTransitioning() && ms < 3000; ms += 10) {
        clock.step(10);
        ++returnFrames;
        if (carousel->cellForItem(platform::IndexPath::forItem(1)) == opened && deck->carousel->selectedCardCell() == opened)
            ++inItsCell;
        if (ms >= 450) {
            ++late;
            if (magenta(frame(), square) > 150)
                ++shownInFront;
        }
    }
    EXPECT_GE(returnFrames, 60) << "0.7 s";
    EXPECT_EQ(inItsCell, returnFrames) << "the opened card left its cell";
    EXPECT_GT(late, 0);
    EXPECT_EQ(shownInFront, late) << "the place in front shows another card's page";
    ASSERT_TRUE(deck->waitForTop<CardCollectionViewController>());
    EXPECT_EQ(carousel->cellForItem(platform::IndexPath::forItem(1)), opened);
    EXPECT_EQ(opened->card()->systemName(), QStringLiteral("velkommen"));
    EXPECT_EQ(opened->geometry().left(), int(CardCollectionViewController::PAGE_WIDTH_OFFSET / 2)) << "in front";
}

// The customer taps the card in front as soon as the carousel shows again after "‹ Tilbake", while
// its picture is still fading in over the return: the card opens, at the first tap.
TEST_F(CardTransitionFrames, ACardTappedAsTheCarouselComesBackOpens)
{
    platform::CollectionView *carousel = deck->carousel->cardCollectionView();
    QWidget *card = carousel->cellForItem(platform::IndexPath::forItem(1));
    ASSERT_TRUE(card);
    cardtransition::SteppedAnimations clock;
    // Into the return by this much of its 0.7 s: half way, and just before its end.
    for (const int into : {350, 650}) {
        SCOPED_TRACE(into);
        tap(card);
        finishTransition(clock);
        CardViewController *detail = deck->topDetail();
        ASSERT_TRUE(detail) << "the card did not open from the carousel at rest";
        ASSERT_TRUE(deck->waitForTopDetailPage());

        tap(detail->backButton());
        ASSERT_TRUE(deck->navigation->isTransitioning());
        for (int ms = 0; ms < into; ms += 10)
            clock.step(10);
        ASSERT_TRUE(deck->navigation->isTransitioning()) << "the return is still under way";
        tap(card);
        finishTransition(clock);
        detail = deck->topDetail();
        ASSERT_TRUE(detail) << "the tap " << into << " ms into the return was ignored";
        EXPECT_EQ(detail->card()->systemName(), QStringLiteral("velkommen"));
        EXPECT_EQ(deck->navigation->viewControllers().size(), 2u);
        ASSERT_TRUE(deck->waitForTopDetailPage());

        tap(detail->backButton());
        finishTransition(clock);
        ASSERT_EQ(deck->navigation->topViewController(), deck->carousel);
    }
    // The carousel's pages, which load again as it shows, are waited for.
    for (int row : {0, 1, 2})
        EXPECT_TRUE(deck->waitForCardPage(row)) << row;
}
