/*
 * Checks the look of the shared module view, module label and primary button: fonts, colours,
 * borders, insets and fading. Borders are read from the layer attached to a widget, through one
 * helper. Several tests set a font size first and apply the style afterwards, because that is the
 * order in which a nib does it, and the style must then change the face and keep the size.
 */
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"
#include "ClaimKit/ui/kit/SVKFFModuleView.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "ClaimKit/ui/kit/ViewLayer.h"

#include "Screenshots.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ck;

namespace {

// The ASSERT leaves just this helper when there is no layer; the calling test records the failure
// and carries on.
void expectBorder(QWidget *view, const QColor &color, qreal width)
{
    const ViewLayer *layer = ViewLayer::find(view);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->borderColor(), color);
    EXPECT_DOUBLE_EQ(layer->borderWidth(), width);
}

} // namespace

TEST(SVKFFModuleView, HasAYellowBorderAndKeepsItsBackground)
{
    SVKFFModuleView view;
    expectBorder(&view, SVKFFColor::yellow(), 5);
    // An invalid colour means that none was set, so the view has not been given a background by
    // its styling.
    EXPECT_FALSE(backgroundColor(&view).isValid());

    view.setBorderColor(SVKFFColor::green());
    expectBorder(&view, SVKFFColor::green(), 5);
    // A nib sets the colour by name.
    view.setProperty("borderColor", SVKFFColor::alertRed());
    expectBorder(&view, SVKFFColor::alertRed(), 5);
    // The element's own border colour stays the plain default whatever the view draws.
    EXPECT_EQ(view.elementBorderColor(), SVKFFColor::yellow());
}

TEST(SVKFFModuleView, ASubclassThatAnswersItsOwnColourIsHonoured)
{
    struct GreenModule : SVKFFModuleView {
        QColor borderColor() const override { return SVKFFColor::green(); }
    } view;
    // While the base class is being constructed, C++ does not yet call the override, so the border
    // is checked after a setter call. The yellow passed in loses to the green that borderColor()
    // answers.
    view.setBorderColor(SVKFFColor::yellow());
    expectBorder(&view, SVKFFColor::green(), 5);
}

TEST(SVKFFModuleLabel, ChangesFaceNotSizeAndDrawsInsideItsInsets)
{
    // A plain label with the same text serves as the yardstick for the natural size further down.
    platform::Label plain(QStringLiteral("Forsikringen gjelder"));
    plain.setNumberOfLines(0);
    QFont system = plain.font();
    system.setPixelSize(13);
    plain.setFont(system);

    SVKFFModuleLabel label;
    label.setText(plain.text());
    label.setFont(system);
    label.applyStyle(); // as a nib does: the size it set, then the style
    EXPECT_EQ(label.font().weight(), SVKFFFont::Regular.font(13).weight());
    EXPECT_EQ(label.font().pixelSize(), 13);
    EXPECT_EQ(label.textColor(), SVKFFColor::darkText());
    EXPECT_EQ(backgroundColor(&label), SVKFFColor::white());
    expectBorder(&label, SVKFFColor::yellow(), 5);

    label.resize(300, 80);
    // The insets are 25 at each side and 15 at top and bottom: 300 - 2*25 = 250 wide and 80 - 2*15
    // = 50 high.
    EXPECT_EQ(label.textRect(), QRect(25, 15, 250, 50));
    // The insets do not make the label's natural size any larger.
    plain.setFont(label.font());
    // Both labels have the same font by now, so a difference could come only from the insets. A
    // layout that goes by the size hint leaves no room for them, which is why the label shown
    // below gets a minimum height.
    EXPECT_EQ(label.sizeHint(), plain.sizeHint());

    QWidget screen;
    setBackgroundColor(&screen, SVKFFColor::offWhite());
    auto *layout = new QVBoxLayout(&screen);
    auto *shown = new SVKFFModuleLabel(QStringLiteral("Bilforsikring\nAB 12345"), &screen);
    shown->setMinimumHeight(100);
    layout->addWidget(shown);
    screen.resize(390, 140);
    saveScreenshot(&screen, QStringLiteral("module-label"));
}

TEST(SVKFFPrimaryButton, IsStyledBoldDarkBlueOnWhiteWithAGreyBorder)
{
    SVKFFPrimaryButton button(QStringLiteral("Registrer"));
    EXPECT_EQ(button.font().pixelSize(), 17);
    EXPECT_EQ(button.font().weight(), QFont::Bold);
    EXPECT_EQ(button.titleColor(platform::Button::ControlState::Normal), SVKFFColor::darkBlue());
    // Only the normal state gets a colour of its own.
    EXPECT_FALSE(button.hasOwnTitleColor(platform::Button::ControlState::Highlighted));
    EXPECT_FALSE(button.hasOwnTitleColor(platform::Button::ControlState::Disabled));
    EXPECT_EQ(backgroundColor(&button), SVKFFColor::white());
    expectBorder(&button, SVKFFColor::lightGrey(), 5);
}

TEST(SVKFFPrimaryButton, AStyledButtonKeepsTheSizeItsNibGave)
{
    SVKFFPrimaryButton button;
    // Works on a copy that differs from the button's font in size alone, so the bold weight at the
    // end is checked together with a size that is not the button's default.
    QFont nibFont = button.font();
    nibFont.setPixelSize(22);
    button.setFont(nibFont);
    button.applyStyle();
    EXPECT_EQ(button.font().pixelSize(), 22);
    EXPECT_EQ(button.font().weight(), QFont::Bold);
}

TEST(SVKFFPrimaryButton, ADisabledButtonIsFaded)
{
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    auto *button = new SVKFFPrimaryButton(QStringLiteral("Bekreft"), &screen);
    auto *disabled = new SVKFFPrimaryButton(QStringLiteral("Bekreft"), &screen);
    layout->addWidget(button);
    layout->addWidget(disabled);
    EXPECT_DOUBLE_EQ(alpha(button), 1.0); // made: alpha untouched

    disabled->setEnabled(false);
    EXPECT_DOUBLE_EQ(alpha(disabled), kit::PrimaryButton::disabledAlpha);
    // Disabling twice must give the same alpha as doing it once; a fade multiplied onto the
    // current alpha would grow weaker with each call.
    disabled->setEnabled(false);
    EXPECT_DOUBLE_EQ(alpha(disabled), kit::PrimaryButton::disabledAlpha);
    disabled->setEnabled(true);
    EXPECT_DOUBLE_EQ(alpha(disabled), 1.0);
    // Disabled once more so that the screenshot shows both looks side by side.
    disabled->setEnabled(false);

    screen.resize(390, 140);
    saveScreenshot(&screen, QStringLiteral("primary-buttons"));
}
