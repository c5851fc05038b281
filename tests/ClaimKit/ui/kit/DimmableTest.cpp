/*
 * Checks the overlay that dims a view: where it goes among the subviews, how it fades and when it
 * is taken away. A hand-moved clock steps through the fades, so the tests can look at the state
 * partway and at the end. The order of the view's children stands for the stacking order, and most
 * checks compare that list before and after a fade. The last test reaches the same behaviour
 * through the Dimmable interface.
 */
#include "ClaimKit/ui/kit/Dimmable.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "ClaimKit/ui/kit/ViewColor.h"

#include "ManualClock.h"
#include "Screenshots.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace ck;

namespace dimmabletest {

// Qt keeps child widgets in stacking order, so the first entry lies at the back. Grandchildren are
// left out, as they would upset the counts and positions.
QList<QWidget *> subviews(QWidget *view)
{
    return view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

class DimmableTest : public ::testing::Test {
protected:
    DimmableTest()
    {
        view.resize(390, 400);
        first = new QLabel(QStringLiteral("Når skjedde det?"), &view);
        second = new SVKFFPrimaryButton(QStringLiteral("Bekreft"), &view);
        second->setGeometry(40, 300, 310, 50);
    }
    ManualClockInstalled installed;
    // Must stay declared after installed, since members are initialised in that order and this one
    // reads from it.
    ManualClock &clock = *installed.clock;
    QWidget view;
    QLabel *first;
    SVKFFPrimaryButton *second;
};

// The fade takes 0.4 s in all: after 0.2 s the overlay is partly visible and the completion has
// not run, and after another 0.2 s the alpha is 0.8 and the completion has run once.
TEST_F(DimmableTest, InPutsAnOverlayBehindEverySubviewAndFadesItToTheAlpha)
{
    int completions = 0;
    dim(&view, DimDirection::In, SVKFFColor::black(), kit::Dimming::datePickerAlpha, kit::Dimming::datePickerFadeIn,
        [&] { ++completions; });
    const auto inside = subviews(&view);
    ASSERT_EQ(inside.size(), 3);
    QWidget *overlay = inside.first();
    EXPECT_EQ(overlay->objectName(), QStringLiteral("dimView"));
    EXPECT_EQ(inside[1], first);
    EXPECT_EQ(inside[2], second);
    EXPECT_EQ(backgroundColor(overlay), SVKFFColor::black());
    EXPECT_EQ(overlay->geometry(), view.rect());
    // The overlay is in place at once but starts out fully transparent; the fade alone makes it
    // visible.
    EXPECT_DOUBLE_EQ(alpha(overlay), 0.0);

    clock.advance(0.2);
    EXPECT_EQ(completions, 0);
    EXPECT_GT(alpha(overlay), 0.0);
    clock.advance(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(alpha(overlay), 0.8, 1e-9);

    view.show();
    view.resize(390, 844); // the overlay keeps filling the view
    EXPECT_EQ(overlay->geometry(), view.rect());
    setBackgroundColor(&view, SVKFFColor::offWhite());
    saveScreenshot(&view, QStringLiteral("dimmed"));
}

TEST_F(DimmableTest, OutFadesAndTakesTheOverlayAwayLeavingTheSubviewsInOrder)
{
    dim(&view, DimDirection::In, SVKFFColor::black(), 0.8, 0.4);
    clock.advance(0.4);
    int completions = 0;
    // The colour of an Out has no effect.
    dim(&view, DimDirection::Out, SVKFFColor::yellow(), 0, 0.2, [&] { ++completions; });
    clock.advance(0.1);
    // Halfway through the 0.2 s fade the overlay is still a child, which makes three; it leaves
    // the list when the fade ends.
    EXPECT_EQ(subviews(&view).size(), 3);
    EXPECT_EQ(completions, 0);
    clock.advance(0.1);
    EXPECT_EQ(subviews(&view), (QList<QWidget *>{first, second}));
    EXPECT_EQ(completions, 1);
}

// Callers may wait for the completion to go on, so an Out with nothing to remove still has to run
// it.
TEST_F(DimmableTest, OutWithoutAnOverlayTakesNoSubviewAndStillCompletes)
{
    int completions = 0;
    QWidget empty;
    dim(&empty, DimDirection::Out, SVKFFColor::black(), 0, 0.2, [&] { ++completions; });
    clock.advance(0.2);
    EXPECT_EQ(completions, 1);

    // A subview that lies at the back of the view is not an overlay and stays.
    dim(&view, DimDirection::Out, SVKFFColor::black(), 0, 0.2, [&] { ++completions; });
    clock.advance(0.2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(subviews(&view), (QList<QWidget *>{first, second}));
}

TEST_F(DimmableTest, OutAfterASubviewWasPutBehindTheOverlayStillTakesTheOverlay)
{
    dim(&view, DimDirection::In, SVKFFColor::black(), 0.5, 0.2);
    clock.advance(0.2);
    auto *background = new QLabel(&view);
    // Moves the label to the front of the child list, so the overlay is now second. Taking the
    // back-most child as the overlay would remove this label instead.
    background->lower();
    dim(&view, DimDirection::Out, SVKFFColor::black(), 0, 0.2);
    clock.advance(0.2);
    EXPECT_EQ(subviews(&view), (QList<QWidget *>{background, first, second}));
}

TEST_F(DimmableTest, AScreenDimsItsRootView)
{
    struct Screen : Dimmable {
        QWidget root;
        // Naming the view to dim is all that a screen has to supply; dim comes from the base.
        QWidget *dimmableView() override { return &root; }
    } screen;
    screen.dim(DimDirection::In, 0.5, 0.2); // black by default
    const auto inside = subviews(&screen.root);
    ASSERT_EQ(inside.size(), 1);
    EXPECT_EQ(backgroundColor(inside.first()), SVKFFColor::black());
    clock.advance(0.2);
    EXPECT_NEAR(alpha(inside.first()), 0.5, 1e-9);
}

} // namespace dimmabletest
