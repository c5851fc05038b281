/*
 * Checks the arithmetic of the two layouts on plain numbers, with no widgets. TableLayout stacks
 * headers, rows and footers and finds the rows in a vertical band; FlowLayout places sized items
 * in a row or a wrapping grid and finds those in a rectangle. Sizes are set first, through the
 * setters or prepare, and positions are asked for afterwards.
 */
#include <platform/ui/FlowLayout.h>
#include <platform/ui/TableLayout.h>

#include <gtest/gtest.h>

using platform::FlowLayout;
using platform::IndexPath;
using platform::TableLayout;

namespace {

TableLayout twoSections()
{
    // Header view 50; section 0: header 28, rows 40/60/0, footer 10; section 1: rows 30 x 2; footer view 100.
    TableLayout layout;
    TableLayout::Section first{28, 10, {{40}, {60}, {0}}};
    TableLayout::Section second{0, 0, {{30}, {30}}};
    layout.setHeaderViewHeight(50);
    layout.setFooterViewHeight(100);
    layout.setSections({first, second});
    return layout;
}

} // namespace

TEST(TableLayout, PlacesHeadersRowsAndFootersOneUnderTheOther)
{
    const TableLayout layout = twoSections();
    // 50 of header view and 28 of section header give 78; rows of 40, 60 and 0 end at 178, the
    // footer of 10 at 188, two rows of 30 at 248, and the footer view of 100 at 348.
    EXPECT_EQ(layout.rowTop(IndexPath::forRow(0)), 78);
    EXPECT_EQ(layout.rowTop(IndexPath::forRow(1)), 118);
    EXPECT_EQ(layout.sectionFooterTop(0), 178);
    EXPECT_EQ(layout.rowTop(IndexPath::forRow(0, 1)), 188);
    EXPECT_EQ(layout.footerViewTop(), 248);
    EXPECT_EQ(layout.contentHeight(), 348);
    EXPECT_FALSE(layout.contains(IndexPath::forRow(2, 1)));

    // A band that only touches a row's edge does not hold it: 0 to 78 ends where the first row
    // starts.
    const std::vector<std::pair<std::pair<qreal, qreal>, std::vector<IndexPath>>> bands = {
        {{0, 78}, {}},                                                    // the header view and section header
        {{0, 79}, {IndexPath::forRow(0)}},                                // one pixel of the first row
        {{117, 119}, {IndexPath::forRow(0), IndexPath::forRow(1)}},       // across a boundary
        {{170, 200}, {IndexPath::forRow(1), IndexPath::forRow(0, 1)}},    // skips the empty row and the footer
        {{240, 1000}, {IndexPath::forRow(1, 1)}},
        {{300, 1000}, {}},
    };
    for (const auto &[band, rows] : bands)
        EXPECT_EQ(layout.rowsIn(band.first, band.second), rows) << band.first << ".." << band.second;
}

TEST(FlowLayout, ACarouselRowAndAWrappingGrid)
{
    FlowLayout carousel;
    FlowLayout::SectionMetrics cards;
    cards.inset = QMarginsF(30, 0, 30, 0);
    cards.itemSizes.assign(3, QSizeF(330, 700));
    carousel.prepare(FlowLayout::ScrollDirection::Horizontal, QSizeF(390, 700), {cards});
    EXPECT_EQ(carousel.contentSize(), QSizeF(30 + 3 * 330 + 30, 700));
    EXPECT_EQ(carousel.frameForItem(IndexPath::forItem(2)), QRectF(690, 0, 330, 700));
    // The rectangle spans x 330 to 720. The cards start at 30, 360 and 690, so the first and last
    // are in it by 30 each.
    EXPECT_EQ(carousel.itemsIn(QRectF(330, 0, 390, 700)), (std::vector<IndexPath>{IndexPath::forItem(0), IndexPath::forItem(1), IndexPath::forItem(2)}));

    // A grid of 100-wide items in 350: three a row, the spare room spread between them except on
    // the last row.
    FlowLayout grid;
    FlowLayout::SectionMetrics images;
    images.inset = QMarginsF(10, 20, 10, 20);
    images.lineSpacing = 8;
    images.interitemSpacing = 5;
    images.itemSizes.assign(4, QSizeF(100, 100));
    grid.prepare(FlowLayout::ScrollDirection::Vertical, QSizeF(350, 500), {images});
    EXPECT_EQ(grid.frameForItem(IndexPath::forItem(0)), QRectF(10, 20, 100, 100));
    // Inside the insets 330 is left. Three items with gaps of 5 take 310, a fourth would need 415;
    // the spare 20 widens both gaps to 15, so the items start at 10, 125 and 240.
    EXPECT_EQ(grid.frameForItem(IndexPath::forItem(1)), QRectF(125, 20, 100, 100));
    EXPECT_EQ(grid.frameForItem(IndexPath::forItem(2)), QRectF(240, 20, 100, 100));
    EXPECT_EQ(grid.frameForItem(IndexPath::forItem(3)), QRectF(10, 128, 100, 100));
    EXPECT_EQ(grid.contentSize(), QSizeF(350, 20 + 100 + 8 + 100 + 20));
    EXPECT_EQ(grid.itemCount(), 4);
}
