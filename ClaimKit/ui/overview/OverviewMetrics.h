/*
 * Holds compile-time constants only, grouped by the part of the overview that uses them. The int
 * values can go straight to Qt's layout margins and spacings, which take whole numbers, while the
 * text sizes are qreal.
 */
#pragma once

#include <QtGlobal>

// The insurance overview's sizes, in the phone's points. Its screens and views read them here.
namespace ck::kit {

struct StatusCard {
    // The two cards' fixed content heights.
    static constexpr qreal nextStepHeight = 321;
    static constexpr qreal travelSummaryHeight = 500;
    static constexpr int padding = 18;
    static constexpr int spacing = 3;
    static constexpr int sectionSpacing = 10;
    static constexpr qreal headingSize = 20;
    static constexpr qreal titleSize = 17;
    static constexpr qreal textSize = 14;
    static constexpr qreal captionSize = 12;
    static constexpr qreal amountSize = 32;
};

struct InsuranceCard {
    // Only a first guess for the table: the data source asks for automatic row heights, so the
    // real height comes from the cell's layout.
    static constexpr qreal estimatedRowHeight = 234;
    // Negative, so the table's content starts 50 points higher than it would without an inset.
    static constexpr qreal contentInsetTop = -50;
    static constexpr int outerMargin = 20;
    // Applied above and below the card inside its row, so two neighbouring cards show 10 + 10 = 20
    // points between them.
    static constexpr int verticalGap = 10;
    static constexpr int padding = 20;
    static constexpr int spacing = 4;
    static constexpr int columnSpacing = 16;
    static constexpr int illustrationSize = 64;
    static constexpr qreal titleSize = 22;
    static constexpr qreal subtitleSize = 15;
    static constexpr qreal typeSize = 15;
    static constexpr qreal captionSize = 12;
    static constexpr qreal valueSize = 16;
};

struct ClaimsList {
    static constexpr int headerTop = 16;
    static constexpr int headerBottom = 8;
    static constexpr int rowSpacing = 8;
    static constexpr qreal headerSize = 14;
    static constexpr int rowPadding = 10;
    static constexpr int indexWidth = 24;
    static constexpr qreal indexSize = 16;
    static constexpr qreal textSize = 13;
};

struct InsuranceList {
    static constexpr int emptyMargin = 30;
    static constexpr int emptySpacing = 16;
    static constexpr qreal emptyTitleSize = 22;
    static constexpr qreal emptyTextSize = 16;
    static constexpr int headerHeight = 90;
    static constexpr qreal titleSize = 17;
};

} // namespace ck::kit
