// The carousel under the customer's finger, with mouse drags through the app's window: a slow
// swipe turns the page by the carousel's own rule, and a swipe that starts on the login card's page
// turns it too, while taps, vertical drags and a press-and-hold selection stay with that page; on
// the other cards a vertical drag or the wheel scrolls the card's page and a tap opens the card.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardStore.h>
#include <app/deck/CardCollectionLoginCell.h>
#include <app/deck/CardCollectionWebViewCell.h>
#include <app/deck/JavascriptExecutor.h>

#include <platform/webview/WebView.h>

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QWebEngineView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace svk;
using decktest::DeckWindow;

namespace carouseldrag {

const bool carouselDragWebEngine = sessiontest::registerWebEngineEnvironment();

class CarouselDrag : public decktest::CleanDeckTest {
protected:
    void SetUp() override
    {
        CleanDeckTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));
        ASSERT_TRUE(deck->waitForCardPage(0));
        ASSERT_TRUE(deck->waitForCardPage(1));
    }

    platform::CollectionView *carousel() const { return deck->carousel->cardCollectionView(); }
    qreal pageWidth() const { return carousel()->boundsSize().width() - CardCollectionViewController::PAGE_WIDTH_OFFSET; }
    QWindow *window() const { return deck->window.windowHandle(); }
    QPoint inWindow(const QWidget *widget, QPoint point) const { return widget->mapTo(&deck->window, point); }
    bool waitForRest() const
    {
        return QTest::qWaitFor([&] { return !carousel()->isScrollAnimating() && !carousel()->isDragging(); }, 10000);
    }

    // A drag from `from` by `by` in window points through the window, in small steps; the finger
    // rests `restMs` before it lifts.
    void drag(QPoint from, QPoint by, int restMs)
    {
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(window(), from + by * step / steps);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, from + by, restMs);
    }

    decktest::HookRecorder hooks;
};

} // namespace carouseldrag

using carouseldrag::CarouselDrag;

// From the first card after the login card, a finger that rests before it lifts turns the page by
// where the drag stands: half a page or more goes on to the neighbour, exactly half to the later
// page of the two.
TEST_F(CarouselDrag, ASlowSwipeTurnsThePageFromHalfWay)
{
    const qreal page = pageWidth();
    ASSERT_EQ(int(page) % 2, 0);
    const int half = int(page) / 2, seventy = int(std::lround(page * 0.7));
    const struct {
        const char *name;
        int dx;
        int expectedPage;
    } cases[] = {
        {"half a page on", -half, 2},
        {"70 % on", -seventy, 2},
        {"a little less than half on", -(half - 2), 1},
        {"half a page back", half, 1},
        {"70 % back", seventy, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        carousel()->scrollToItem(platform::IndexPath::forItem(1), platform::CollectionView::ScrollPosition::CenteredHorizontally, false);
        ASSERT_EQ(carousel()->contentOffset().x(), page);
        auto *front = carousel()->cellForItem(platform::IndexPath::forItem(1));
        ASSERT_TRUE(front);
        const QPoint start = inWindow(front, QPoint(c.dx < 0 ? front->width() - 20 : 20, front->height() / 2));
        drag(start, QPoint(c.dx, 0), 250);
        ASSERT_TRUE(waitForRest());
        EXPECT_EQ(carousel()->contentOffset().x(), c.expectedPage * page);
    }
}

// A swipe across the login card's page turns the carousel's page; a tap, a vertical drag and a
// press held before the drag reach the page, which selects its text then, and leave the carousel
// where it is.
TEST_F(CarouselDrag, ASwipeOnTheLoginPageTurnsTheCarouselAndThePageKeepsItsTapsAndSelection)
{
    auto *cell = qobject_cast<CardCollectionLoginCell *>(carousel()->cellForItem(platform::IndexPath::forItem(0)));
    ASSERT_TRUE(cell);
    platform::web::WebView *login = cell->webView();
    ASSERT_EQ(carousel()->contentOffset().x(), 0);
    // What the page hears of the mouse, and a text of its own to select.
    decktest::evaluate(login, QStringLiteral(R"(
        window.heard = [];
        for (const kind of ['mousedown', 'mousemove', 'mouseup', 'click'])
            document.addEventListener(kind, e => { if (kind !== 'mousemove' || e.buttons) heard.push(kind); }, true);
        const text = document.createElement('p');
        text.id = 'valgbar';
        text.textContent = 'Logg inn med BankID for å se dine forsikringer og melde skader.';
        text.style.cssText = 'position:fixed;left:0;top:40%;width:100%;font-size:22px;margin:0;z-index:9999;background:#fff';
        document.body.appendChild(text);
        true)"));
    auto heard = [&] { return decktest::evaluate(login, QStringLiteral("heard.join(' ')")).toString(); };
    auto clearHeard = [&] { decktest::evaluate(login, QStringLiteral("heard.length = 0; getSelection().removeAllRanges(); true")); };
    const QRect textRect = [&] {
        const QVariantList box = decktest::evaluate(login, QStringLiteral(
            "(() => { const r = document.getElementById('valgbar').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")).toList();
        return QRect(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt());
    }();
    ASSERT_GT(textRect.height(), 0);
    const QPoint onText = inWindow(login, textRect.center());

    // A tap is the page's: it hears the click (once the page takes input) and the carousel stays.
    // A tap goes again only after the page has had a while to hear the last: one still on its way
    // would otherwise land among the next gesture's events.
    bool tapHeard = false;
    for (int tap = 0; tap < 20 && !tapHeard; ++tap) {
        QTest::mouseClick(window(), Qt::LeftButton, {}, onText);
        tapHeard = QTest::qWaitFor([&] { return heard().contains(QStringLiteral("click")); }, 1000);
    }
    ASSERT_TRUE(tapHeard);
    EXPECT_TRUE(heard().endsWith(QStringLiteral("mousedown mouseup click"))) << qPrintable(heard());
    EXPECT_EQ(carousel()->contentOffset().x(), 0);

    // A vertical drag is the page's too.
    clearHeard();
    drag(onText, QPoint(6, 120), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard().contains(QStringLiteral("mouseup")); }, 10000));
    EXPECT_TRUE(heard().startsWith(QStringLiteral("mousedown mousemove"))) << qPrintable(heard());
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(carousel()->contentOffset().x(), 0);

    // Pressed and held, then drawn across the text: the page selects, the carousel stays.
    clearHeard();
    const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200;
    const QPoint from = inWindow(login, QPoint(textRect.left() + 10, textRect.center().y()));
    QTest::mousePress(window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window(), from + QPoint(30, 0), hold);
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(window(), from + QPoint(30 + step * 30, 0));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, from + QPoint(210, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard().contains(QStringLiteral("mouseup")); }, 10000));
    EXPECT_FALSE(decktest::evaluate(login, QStringLiteral("getSelection().toString()")).toString().isEmpty())
        << qPrintable(heard());
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(carousel()->contentOffset().x(), 0);

    // A swipe across the page turns the carousel; the page hears nothing of it.
    clearHeard();
    drag(inWindow(login, QPoint(login->width() - 20, login->height() / 3)), QPoint(-int(pageWidth() * 0.7), 4), 0);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(carousel()->contentOffset().x(), pageWidth());
    EXPECT_EQ(heard(), QString());
    EXPECT_TRUE(hooks.calls.isEmpty()) << "nothing opened";
}

// On a card after the login card, a vertical drag and the wheel over the card's page scroll that
// page and leave the carousel where it is; a swipe across the page still turns the carousel and a
// tap still opens the card.
TEST_F(CarouselDrag, ACardPageScrollsUnderAVerticalDragWhileSwipesAndTapsStayTheCarousels)
{
    carousel()->scrollToItem(platform::IndexPath::forItem(1), platform::CollectionView::ScrollPosition::CenteredHorizontally, false);
    const qreal page = pageWidth();
    ASSERT_EQ(carousel()->contentOffset().x(), page);
    auto *cell = qobject_cast<CardCollectionWebViewCell *>(carousel()->cellForItem(platform::IndexPath::forItem(1)));
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->card()->systemName(), QStringLiteral("velkommen"));
    platform::web::WebView *card = cell->webView();
    ASSERT_GT(decktest::evaluate(card, QStringLiteral("document.body.style.minHeight = '4000px'; document.body.scrollHeight")).toInt(),
              card->height());
    auto scrollY = [&] { return decktest::evaluate(card, QStringLiteral("window.scrollY")).toDouble(); };
    const QPoint middle = inWindow(card, QPoint(card->width() / 2, card->height() / 2));

    // A drag mostly upwards scrolls the page down with the finger, and the carousel stays on its
    // page. A page takes input only some time after it has been drawn (on a loaded machine, after
    // a first drag may have been lost): the drag is sent again until the page answers, and the
    // page has then scrolled 160 points for each drag it took.
    decktest::evaluate(card, QStringLiteral("window.drawn = 0; requestAnimationFrame(() => requestAnimationFrame(() => drawn = 1)); true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return decktest::evaluate(card, QStringLiteral("window.drawn")).toInt() == 1; }, 20000));
    int drags = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        drag(middle, QPoint(10, -160), 0);
        ++drags;
        return QTest::qWaitFor([&] { return scrollY() > 0; }, 2000);
    }, 30000)) << "the page did not scroll under " << drags << " drags";
    ASSERT_TRUE(waitForRest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fmod(scrollY(), 160) == 0; }, 10000)) << scrollY();
    EXPECT_GE(scrollY(), 160);
    EXPECT_LE(scrollY(), 160 * drags);
    EXPECT_EQ(carousel()->contentOffset().x(), page);
    EXPECT_FALSE(deck->carousel->selectedCardCell()) << "a drag opens nothing";
    EXPECT_EQ(deck->navigation->viewControllers().size(), 1u);

    // A drag back down scrolls it back towards the top.
    const double down = scrollY();
    drag(middle, QPoint(-6, 100), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scrollY() < down; }, 10000)) << "the page did not scroll back";
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(carousel()->contentOffset().x(), page);

    // At the top, a drag further down moves nothing: neither the page nor the carousel.
    decktest::evaluate(card, QStringLiteral("window.scrollTo(0, 0); true"));
    drag(middle, QPoint(4, 140), 0);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(carousel()->contentOffset().x(), page);
    EXPECT_EQ(scrollY(), 0);

    // The wheel over the page, through the window, scrolls the page as well; with Ctrl held it
    // does not zoom the page (the plain notches after it are seen only after the engine has had it).
    auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(middle, window()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window(), &event);
    };
    wheel(Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        wheel(Qt::NoModifier);
        return scrollY() > 0;
    }, 10000)) << "the wheel did not scroll the page";
    EXPECT_EQ(card->engineView()->zoomFactor(), 1.0) << "the card page zoomed";
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(carousel()->contentOffset().x(), page);

    // A swipe across the page turns the carousel, back to the login card.
    drag(inWindow(card, QPoint(20, card->height() / 3)), QPoint(int(page * 0.7), -4), 0);
    ASSERT_TRUE(waitForRest());
    EXPECT_EQ(carousel()->contentOffset().x(), 0);
    EXPECT_FALSE(deck->carousel->selectedCardCell());

    // Back on the card, a tap opens it.
    carousel()->scrollToItem(platform::IndexPath::forItem(1), platform::CollectionView::ScrollPosition::CenteredHorizontally, false);
    ASSERT_EQ(carousel()->cellForItem(platform::IndexPath::forItem(1)), cell);
    QTest::mouseClick(window(), Qt::LeftButton, {}, inWindow(card, QPoint(card->width() / 2, card->height() / 2)));
    EXPECT_EQ(deck->carousel->selectedCardCell(), cell);
    CardViewController *detail = deck->waitForTop<CardViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->card()->systemName(), QStringLiteral("velkommen"));
    EXPECT_TRUE(hooks.calls.isEmpty());
}
