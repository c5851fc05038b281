#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

// The kit's sizes, durations and fixed values, in the phone's points and seconds. Screens and views
// read them here; no size literal lives in a screen.
namespace ck::kit {

struct Animation {
    // One frame of the kit's animations on the UiClock.
    static constexpr double frameInterval = 1.0 / 60.0;
};

struct BorderedElement {
    static constexpr qreal borderWidth = 5;
};

struct ModuleLabel {
    // The text is drawn this far in from the border; the label's natural size does not grow by it.
    static constexpr QMarginsF textInsets{25, 15, 25, 15};
};

struct PrimaryButton {
    static constexpr qreal enabledAlpha = 1.0;
    static constexpr qreal disabledAlpha = 0.4;
    // Title size of a button whose nib gives none.
    static constexpr qreal fallbackTitleSize = 14;
    static constexpr qreal defaultTitleSize = 17;
    static constexpr qreal minimumHeight = 50;
    static constexpr qreal titleSidePadding = 16;
};

struct TextField {
    static constexpr qreal activeBorderWidth = 2;
    // The empty left view that starts the text 10 points in from the edge.
    static constexpr QRectF leftPaddingFrame{0, 0, 10, 30};
    static constexpr qreal captionSize = 14;
    static constexpr qreal textSize = 18;
    static constexpr qreal fieldHeight = 44;
    static constexpr qreal captionSpacing = 4;
    static constexpr qreal inactiveBorderWidth = 1;
};

struct DashedBorder {
    static constexpr qreal lineWidth = 2;
    static constexpr qreal defaultDashLength = 4;
    static constexpr qreal defaultDashSpacing = 3;
    static constexpr qreal defaultCornerRadius = 0;
};

struct ChatCell {
    // The operator cell lays itself out anew, animated, once the first line of a message shows.
    static constexpr double firstLineLayoutDuration = 0.3;
};

struct StatusCardRow {
    // Room around a status card's content inside its chat row.
    static constexpr qreal contentViewTopMargin = 5;
    static constexpr qreal contentViewBottomMargin = 34;
    static constexpr qreal contentViewLeftAndRightMargin = 60;
};

struct TypingDots {
    static constexpr int count = 3;
    static constexpr int dotWidth = 8;
    static constexpr int dotHeight = 8;
    static constexpr qreal dotSpace = 4;
    // One cycle of the pulse; each dot starts its cycle a third later than the one before.
    static constexpr double totalDuration = 1.5;
    // The keyframes carry no duration of their own and so run for the platform's default quarter
    // second at the start of each cycle.
    static constexpr double keyframeDuration = 0.25;
    static constexpr qreal restingAlpha = 0.5;
    static constexpr qreal lightGreyLevel = 0.882;
    static constexpr qreal darkGreyLevel = 0.675;
    static constexpr qreal scaleUp = 1.25;
    static constexpr qreal scaleSettle = 1.12;
    static constexpr qreal scaleDown = 0.8;
    // How long the chat runs the dots while content is prepared: until stopped.
    static constexpr double untilStopped = 2147483647;
};

struct ActivityIndicator {
    static constexpr QSizeF size{100, 100};
    static constexpr double fadeDuration = 0.2;
};

struct Dimming {
    // The incident date picker darkens what lies behind it while it is shown.
    static constexpr qreal datePickerAlpha = 0.8;
    static constexpr double datePickerFadeIn = 0.4;
    static constexpr double datePickerFadeOut = 0.2;
    // Roadside assistance darkens the container of its busy indicator.
    static constexpr qreal busyIndicatorAlpha = 0.5;
    static constexpr double busyIndicatorFade = 0.2;
};

struct MessageBubble {
    static constexpr qreal messageFontSize = 18;
    // Insets of the message label inside a text or picture bubble, both sides together.
    static constexpr qreal messageLabelTopAndBottomMargin = 40;
    static constexpr qreal messageLabelLeftAndRightMargin = 40;
    static constexpr qreal illustrationImageViewHeight = 175;
    static constexpr qreal cornerRadius = 12;
};

struct ButtonInput {
    static constexpr qreal buttonHeight = 50;
    static constexpr qreal titleSize = 17;
    // A long title shrinks to fit the button's width; the platform sets no floor, this one only
    // keeps the font a font.
    static constexpr qreal minimumTitleSize = 1;
    static constexpr qreal highlightedTitleAlpha = 0.3;
    static constexpr qreal rowHeight = 58; // the button and the gap to the next
    static constexpr qreal buttonSpacing = 8;
    static constexpr qreal baseHeight = 60;
    static constexpr qreal severalRowsReduction = 8;
    static constexpr qreal sideMargin = 20;
    static constexpr qreal topMargin = 30;
};

struct TextInput {
    static constexpr qreal rowHeight = 84;
    static constexpr qreal baseHeight = 60;
    static constexpr qreal severalRowsReduction = 8;
    static constexpr qreal rowSpacing = 16;
    static constexpr qreal sideMargin = 20;
    static constexpr qreal topMargin = 30;
    static constexpr qreal bottomMargin = 10;
};

struct ListInput {
    static constexpr qreal rowHeight = 83;
    static constexpr qreal estimatedHeaderHeight = 50;
    static constexpr qreal sectionHeaderHeight = 1;
    static constexpr qreal sectionFooterHeight = 1;
    static constexpr qreal addedHeight = 18;
    static constexpr qreal heightCapFactor = 0.5;
    static constexpr qreal doneEnabledAlpha = 1.0;
    static constexpr qreal doneDisabledAlpha = 0.3;
    static constexpr qreal headerHeight = 50;
};

struct Grid {
    // The grid screen's rows and the row form's answer cells.
    static constexpr qreal estimatedRowHeight = 150;
    static constexpr qreal rowHeight = 56;
    static constexpr qreal sideMargin = 20;
    static constexpr qreal cellSpacing = 8;
    static constexpr qreal cellPadding = 12;
    static constexpr qreal titleSize = 17;
    static constexpr qreal rowTextSize = 16;
    static constexpr qreal errorSize = 14;
    // The inline list below a drop-down field while open.
    static constexpr qreal pickerHeight = 216;
    // The inline date picker below a date field while open.
    static constexpr qreal datePickerHeight = 211;
};

struct SelectableCell {
    static constexpr qreal titleSize = 17;
    static constexpr qreal detailSize = 14;
    static constexpr qreal sideMargin = 20;
    static constexpr qreal imageSize = 24;
};

struct ModalScreen {
    static constexpr qreal margin = 20;
    static constexpr qreal spacing = 16;
};

} // namespace ck::kit
