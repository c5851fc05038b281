/*
 * Checks the small helpers the kit's views are built with: nib lookup by class name, bundled
 * images, the dashed border drawn as a shape sublayer, and the optional callbacks of the text
 * field delegate. The border tests call the helper on a button and read the result from the
 * button's layer, while the nib tests go through the registry and expect the process to die when
 * no view can be made.
 */
#include "ClaimKit/core/Utilities.h"
#include "ClaimKit/core/Validation.h"
#include "ClaimKit/ui/kit/DashedBorder.h"
#include "ClaimKit/ui/kit/KitButtonStyle.h"
#include "ClaimKit/ui/kit/NibLoadableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NibRegistry.h"
#include "ClaimKit/ui/kit/ReusableView.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/kit/SVKFFTextFieldDelegate.h"
#include "ClaimKit/ui/kit/ViewLayer.h"

#include "Screenshots.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ck;

namespace {

// Q_OBJECT gives the subclass a class name of its own at run time; without it Qt would report the
// name of the base class. Because the macro stands in a source file, the generated moc file has to
// be included at the end.
class NamedIndicator : public SVKFFActivityIndicator {
    Q_OBJECT
};

class UnregisteredView : public QWidget {
    Q_OBJECT
};

} // namespace

TEST(NibLoadableView, TheNibAndReuseNamesAreTheTypesPlainName)
{
    EXPECT_EQ(NibLoadableView::nibName<SVKFFActivityIndicator>(), QStringLiteral("SVKFFActivityIndicator"));
    EXPECT_EQ(ReusableView::reuseIdentifier<SVKFFTextField>(), QStringLiteral("SVKFFTextField"));
    EXPECT_TRUE(platform::NibRegistry::contains(QStringLiteral("SVKFFActivityIndicator")));
    EXPECT_TRUE(platform::NibRegistry::contains(QStringLiteral("SVKFFTextField")));
}

TEST(NibLoadableView, ASubclassLooksForTheNibNamedAfterItself)
{
    UnregisteredView plain;
    // The death check runs the call in a child process, so the abort does not end the test run,
    // and the message must name the class that was asked for.
    EXPECT_DEATH(NibLoadableView::loadViewFromNib(&plain), "Failed to instantiate nib named UnregisteredView");
    // A made subclass of the indicator asks for the nib named after itself, which it lacks.
    NamedIndicator named;
    // The base class does have a registered nib, so a lookup that fell back to it would survive
    // and fail this check.
    EXPECT_DEATH(NibLoadableView::loadViewFromNib(&named), "Failed to instantiate nib named NamedIndicator");
    // A nib that builds no view is as broken as a missing one.
    platform::NibRegistry::registerNib(QStringLiteral("UnregisteredView"), [] { return nullptr; });
    // The name is registered only after the first check has seen it missing. Both cases give the
    // same message, so with the order reversed the missing nib would go untested.
    EXPECT_DEATH(NibLoadableView::loadViewFromNib(&plain), "Failed to instantiate nib named UnregisteredView");
}

TEST(FrameworkImages, TheSelectionImagesAreInTheBundle)
{
    for (const char *name : {"radio-checked", "radio-unchecked"}) {
        const auto image = imageInFrameworkWithNamed(QLatin1String(name));
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->size(), QSize(24, 24)) << name;
    }
}

TEST(DashedBorder, ReplacesEveryShapeSublayerAndFollowsTheDefaults)
{
    platform::Button button;
    applyKitButtonStyle(button);
    button.resize(200, 50);
    // This shape is not a dashed border, yet it must go too: after two border calls on top of it a
    // single sublayer is left.
    ViewLayer::of(&button)->addShapeSublayer({QRectF(0, 0, 10, 10), SVKFFColor::green(), 1, 0, {}});

    addDashedBorderWithColor(&button, SVKFFColor::lightBlue());
    addDashedBorderWithColor(&button, SVKFFColor::lightBlue());
    const auto &shapes = ViewLayer::find(&button)->shapeSublayers();
    ASSERT_EQ(shapes.size(), 1);
    // The rectangle is the button's size at the time of the call; the remaining values are the
    // defaults: line width 2, dashes of 4 with gaps of 3, square corners.
    EXPECT_EQ(shapes.first().rect, QRectF(0, 0, 200, 50));
    EXPECT_EQ(shapes.first().strokeColor, SVKFFColor::lightBlue());
    EXPECT_DOUBLE_EQ(shapes.first().lineWidth, 2);
    EXPECT_EQ(shapes.first().dashPattern, (QVector<qreal>{4, 3}));
    EXPECT_DOUBLE_EQ(shapes.first().cornerRadius, 0);

    button.resize(300, 60);
    // The border is added again after the resize to take on the new size; the numbers are dash,
    // gap and corner radius.
    addDashedBorderWithColor(&button, SVKFFColor::darkBlue(), 6, 2, 8);
    ASSERT_EQ(ViewLayer::find(&button)->shapeSublayers().size(), 1);
    const ShapeLayer &rounded = ViewLayer::find(&button)->shapeSublayers().first();
    EXPECT_EQ(rounded.rect, QRectF(0, 0, 300, 60));
    EXPECT_EQ(rounded.dashPattern, (QVector<qreal>{6, 2}));
    EXPECT_DOUBLE_EQ(rounded.cornerRadius, 8);

    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    auto *answer = new platform::Button(&screen);
    applyKitButtonStyle(*answer);
    answer->setText(QStringLiteral("Ja, jeg vil ringe."));
    answer->setFixedSize(300, 50);
    layout->addWidget(answer);
    screen.resize(340, 90);
    screen.ensurePolished();
    // Activating the layout by hand settles the button's geometry before the border is made from
    // it.
    layout->activate();
    addDashedBorderWithColor(answer, SVKFFColor::lightBlue(), 4, 3, 8);
    saveScreenshot(&screen, QStringLiteral("dashed-border"));
}

TEST(SVKFFTextFieldDelegate, TheDefaultsAllowChangesRefuseClearingAndIgnoreEvents)
{
    // Only these two callbacks are overridden. That the struct can be instantiated at all shows
    // that the others have default bodies.
    struct OnlyRequired : SVKFFTextFieldDelegate {
        void textFieldValidationChanged(SVKFFTextField &, bool, const QString &, const StringValidateable &) override {}
        bool textFieldShouldReturn(SVKFFTextField &) override { return true; }
    } delegate;
    SVKFFTextField field;
    QLineEdit inner;
    EXPECT_TRUE(delegate.textFieldShouldChangeCharactersInRange(field, {0, 0}, QStringLiteral("a")));
    EXPECT_FALSE(delegate.textFieldShouldClear(field));
    // These three return nothing to compare; the test only needs the defaults to accept the calls.
    delegate.textFieldDidBeginEditing(field);
    delegate.textFieldDidEndEditing(field);
    delegate.textFieldEditingChanged(inner);
}

#include "ViewUtilitiesTest.moc"
