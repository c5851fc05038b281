/*
 * Runs the three-dot typing animation, and the activity indicator that holds one, on a clock that
 * moves only when a test advances it, so completions and fades fall at known moments. The fixture
 * supplies that clock and a dots view with its measures set; a test starts a run and reads back
 * the list of dots, which holds three during a run and is empty after a stop. The indicator tests
 * use its own start and stop, which drive the dots view inside it.
 */
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/TypingDotsAnimationView.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"

#include "ManualClock.h"
#include "Screenshots.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ck;

namespace typingdotstest {

class TypingDotsTest : public ::testing::Test {
protected:
    TypingDotsTest()
    {
        dots.resize(100, 20);
        dots.setDotWidth(8);
        dots.setDotHeight(8);
        dots.setDotSpace(4);
    }
    // The order of these members matters: the reference needs the installed clock to exist, and
    // the view, declared last, is destroyed while that clock is still there.
    ManualClockInstalled installed;
    ManualClock &clock = *installed.clock;
    TypingDotsAnimationView dots;
};

QVector<double> beginTimes(const TypingDotsAnimationView &view)
{
    QVector<double> times;
    for (const auto &dot : view.dots())
        times.append(dot.beginTime);
    return times;
}

TEST_F(TypingDotsTest, ThreeDotsSitSideBySideInTheVerticalMiddle)
{
    dots.runTypingAnimation(std::numeric_limits<double>::infinity());
    ASSERT_EQ(dots.dots().size(), 3);
    // Dots start at the left edge and step by width plus gap, 8 + 4 = 12; the vertical offset is
    // (20 - 8) / 2 = 6.
    EXPECT_EQ(dots.dots()[0].frame, QRectF(0, 6, 8, 8));
    EXPECT_EQ(dots.dots()[1].frame, QRectF(12, 6, 8, 8));
    EXPECT_EQ(dots.dots()[2].frame, QRectF(24, 6, 8, 8));

    // Width and height are whole points, the gap is not.
    TypingDotsAnimationView fractional;
    fractional.resize(100, 20);
    fractional.setDotWidth(8.7);
    fractional.setDotHeight(8);
    fractional.setDotSpace(2.5);
    fractional.runTypingAnimation(1);
    // The width 8.7 is cut to 8, not rounded to 9, while the gap stays 2.5: the step is 10.5 and
    // the third dot starts at 21.
    EXPECT_EQ(fractional.dots()[1].frame, QRectF(10.5, 6, 8, 8));
    EXPECT_EQ(fractional.dots()[2].frame, QRectF(21, 6, 8, 8));
}

TEST_F(TypingDotsTest, EachDotPulsesAThirdOfACycleAfterTheOneBefore)
{
    dots.runTypingAnimation(std::numeric_limits<double>::infinity());
    // A cycle lasts 1.5 seconds, so a third of it puts 0.5 between one dot and the next.
    EXPECT_EQ(beginTimes(dots), (QVector<double>{0, 0.5, 1.0}));
    const auto &dot = dots.dots().first();
    EXPECT_DOUBLE_EQ(dot.cycleDuration, 1.5);
    EXPECT_EQ(dot.animationKey, QStringLiteral("typingAnimation"));
    ASSERT_EQ(dot.fillColorKeyTimes.size(), 3);
    EXPECT_NEAR(dot.fillColorKeyTimes[1], 0.3, 1e-12);
    EXPECT_NEAR(dot.fillColorKeyTimes[2], 0.33, 1e-12);
    ASSERT_EQ(dot.transformKeyTimes.size(), 4);
    EXPECT_NEAR(dot.transformKeyTimes[2], 0.66, 1e-12);
    EXPECT_DOUBLE_EQ(dot.transformKeyTimes[3], 1.0);

    dots.stopAnimating();
    EXPECT_TRUE(dots.dots().isEmpty());
    dots.runTypingAnimation(std::numeric_limits<double>::infinity());
    EXPECT_EQ(beginTimes(dots), (QVector<double>{0, 0.5, 1.0}));
}

TEST_F(TypingDotsTest, ARunWithACompletionStopsItselfThenCompletesOnce)
{
    int completions = 0;
    dots.runTypingAnimation(2, [&] {
        EXPECT_TRUE(dots.dots().isEmpty()); // stopped before the completion runs
        ++completions;
    });
    // 1.9 is just short of the 2 second run and 0.2 more passes its end; the last 10 would show up
    // a completion that repeats.
    clock.advance(1.9);
    EXPECT_EQ(dots.dots().size(), 3);
    EXPECT_EQ(completions, 0);
    clock.advance(0.2);
    EXPECT_TRUE(dots.dots().isEmpty());
    EXPECT_EQ(completions, 1);
    clock.advance(10);
    EXPECT_EQ(completions, 1);
}

TEST_F(TypingDotsTest, ASecondRunStartsThreeDotsAfreshInsteadOfStackingSix)
{
    dots.runTypingAnimation(std::numeric_limits<double>::infinity());
    dots.runTypingAnimation(std::numeric_limits<double>::infinity());
    EXPECT_EQ(dots.dots().size(), 3);
    EXPECT_EQ(beginTimes(dots), (QVector<double>{0, 0.5, 1.0}));
}

TEST_F(TypingDotsTest, ACompletionForAViewThatIsGoneIsDropped)
{
    auto *shortLived = new TypingDotsAnimationView;
    shortLived->setDotWidth(8);
    shortLived->setDotHeight(8);
    shortLived->setDotSpace(4);
    bool completed = false;
    shortLived->runTypingAnimation(0.5, [&] { completed = true; });
    // The view goes while its completion is still due at 0.5, and the clock then moves past that
    // time.
    delete shortLived;
    clock.advance(1);
    EXPECT_FALSE(completed);
}

TEST_F(TypingDotsTest, ActivityIndicatorIsAHundredPointsSquareWhereverItIsPut)
{
    SVKFFActivityIndicator atOrigin;
    EXPECT_EQ(atOrigin.geometry(), QRect(0, 0, 100, 100));
    SVKFFActivityIndicator framed(QRect(10, 20, 300, 40));
    // Only the position of the given rectangle is kept; 300 by 40 becomes 100 by 100.
    EXPECT_EQ(framed.geometry(), QRect(10, 20, 100, 100));
    ASSERT_NE(framed.typingDotsAnimationView(), nullptr);
    ASSERT_NE(framed.view(), nullptr);
    EXPECT_EQ(framed.view()->parentWidget(), &framed);
}

TEST_F(TypingDotsTest, ActivityIndicatorFadesInAndOut)
{
    QWidget screen;
    screen.resize(200, 200);
    auto *indicator = new SVKFFActivityIndicator(QRect(50, 50, 0, 0), &screen);
    TypingDotsAnimationView *indicatorDots = indicator->typingDotsAnimationView();

    indicator->startAnimating();
    indicator->startAnimating(); // running: one set of dots only
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(indicatorDots->dots().size(), 3);
    EXPECT_DOUBLE_EQ(alpha(indicator), 0.0);
    clock.advance(kit::ActivityIndicator::fadeDuration);
    EXPECT_DOUBLE_EQ(alpha(indicator), 1.0);
    clock.advance(0.3); // mid-cycle, for the picture
    saveScreenshot(&screen, QStringLiteral("activity-indicator"));

    indicator->stopAnimating();
    EXPECT_TRUE(indicator->isAnimating()); // fading out
    // Had this start taken effect, the indicator would not end up hidden with no dots after the
    // fade below.
    indicator->startAnimating();           // ignored while fading out
    clock.advance(kit::ActivityIndicator::fadeDuration);
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_TRUE(indicatorDots->dots().isEmpty());

    indicator->stopAnimating(); // stopped: nothing happens
    clock.advance(1);
    EXPECT_FALSE(indicator->isAnimating());
}

} // namespace typingdotstest
