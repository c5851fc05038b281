/*
 * Drives TableView through a data source and delegate in one object, TextRows, and checks which
 * cells exist, where they stand and what they show. Table joins the two in a shown view of fixed
 * size, so positions can be worked out by hand: most rows are 44 high in a view of 800. Tests that
 * insert, delete or reload change the rows first and then tell the table, which compares the two.
 * Row numbers follow a change at once, while cell geometry is read only after the animations have
 * ended.
 */
#include "UiTestSupport.h"

#include <platform/ui/Alpha.h>
#include <platform/ui/Animation.h>
#include <platform/ui/NibRegistry.h>
#include <platform/ui/TextMeasurer.h>

#include <QTest>

#include <gtest/gtest.h>

using platform::IndexPath;
using platform::TableView;
using uitest::TextCell;
using uitest::TextRows;

namespace {

// A shown table of 390x800 on its own window.
struct Table {
    // Declared before the table, so it is destroyed after it: the table's data source and delegate
    // outlive the table.
    TextRows rows;
    TableView table;

    explicit Table(std::vector<QString> texts, qreal height = 44)
    {
        rows.rows = std::move(texts);
        rows.height = height;
        table.resize(390, 800);
        table.registerClass(QStringLiteral("TextCell"), [] { return new TextCell; });
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
    }
    std::vector<int> visibleRows() const
    {
        std::vector<int> result;
        for (const IndexPath &indexPath : table.indexPathsForVisibleRows())
            result.push_back(indexPath.row);
        return result;
    }
    // Empty for a row that has no cell on screen, so comparing with a text also checks that the
    // row is shown.
    QString textOf(int row) const
    {
        auto *cell = qobject_cast<TextCell *>(table.cellForRow(IndexPath::forRow(row)));
        return cell ? cell->label->text() : QString();
    }
};

// Heights that do not depend on fonts: 20 per started run of 10 characters.
class FixedMeasurer : public platform::TextMeasurer {
public:
    qreal height(const QString &text, qreal, const QFont &, int) const override
    {
        // Adding 9 before the integer division rounds up: 45 characters give 54 / 10 = 5 lines,
        // 100 high. Width and font are ignored.
        return text.isEmpty() ? 0 : 20.0 * ((text.size() + 9) / 10);
    }
};

} // namespace

TEST(TableView, AThousandRowsHoldAboutOneScreenOfCells)
{
    // The counter is static and shared by all tests in the process, so it starts over here.
    TextCell::made = 0;
    Table table(uitest::numberedRows(1000));
    // 800 / 44 is 18 whole rows, and one more shows its top 8 pixels: 19.
    const int onScreen = 800 / 44 + 1;
    EXPECT_EQ(table.table.numberOfRowsInSection(0), 1000);
    EXPECT_EQ(table.table.contentSize().height(), 44000);
    EXPECT_EQ(table.visibleRows().size(), size_t(onScreen));
    EXPECT_EQ(table.rows.cellRequests, onScreen) << "only rows on screen are asked for";
    table.table.setContentOffset(QPointF(0, 44));
    // From 44 to 844 row 0 is gone and row 19, which starts at 836, has come in; the 18 rows
    // between keep their cells.
    EXPECT_EQ(table.rows.cellRequests, onScreen + 1) << "a row coming on screen is asked for once";

    // A full scroll, a screen at a time, reuses the cells it has.
    for (qreal y = 0; y < table.table.maximumContentOffset().y(); y += 800)
        table.table.setContentOffset(QPointF(0, y));
    table.table.scrollToRow(IndexPath::forRow(999), TableView::ScrollPosition::Bottom, false);
    EXPECT_EQ(table.visibleRows().back(), 999);
    EXPECT_EQ(table.textOf(999), "Rad 999");
    // The margin covers offsets that cut a row at both ends: 43 to 843 touches rows 0 to 19, which
    // is 20 cells.
    EXPECT_LE(TextCell::made, onScreen + 2);
    EXPECT_LE(table.table.cellWidgetCount(), onScreen + 2);
    EXPECT_GT(TextCell::reused, 900);
    EXPECT_DOUBLE_EQ(table.table.contentOffset().y(), 44000 - 800);
}

TEST(TableView, IndexPathAndCellOnlyForRowsOnScreen)
{
    Table table(uitest::numberedRows(200));
    // A QPointer turns null if the table deletes the cell after the scroll; the lookup below then
    // gets nullptr and gives no row.
    QPointer<platform::TableViewCell> first = table.table.cellForRow(IndexPath::forRow(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(table.table.indexPathForCell(first), IndexPath::forRow(0));

    table.table.scrollToRow(IndexPath::forRow(100), TableView::ScrollPosition::Top, false);
    EXPECT_EQ(table.table.cellForRow(IndexPath::forRow(0)), nullptr);
    const auto now = table.table.indexPathForCell(first);
    EXPECT_TRUE(!now || now->row >= 100) << "a scrolled-away cell has no row, or the row it was reused for";
    EXPECT_EQ(table.table.indexPathForCell(nullptr), std::nullopt);
    QWidget stranger;
    EXPECT_EQ(table.table.indexPathForCell(&stranger), std::nullopt);
    EXPECT_DOUBLE_EQ(table.table.contentOffset().y(), 100 * 44);
    table.table.scrollToRow(IndexPath::forRow(100), TableView::ScrollPosition::Middle, false);
    // The row's middle, 4422, comes to the middle of the view, 400 down.
    EXPECT_DOUBLE_EQ(table.table.contentOffset().y(), 100 * 44 + 22 - 400);
}

TEST(TableView, InsertAtTheEndFadesInAndScrollsTheRowToTheTop)
{
    Table table(uitest::numberedRows(30));
    // The data source has to hold the new row before the table hears of it, or the counts would
    // not match at endUpdates.
    table.rows.rows.push_back(QStringLiteral("Ny rad"));
    table.table.beginUpdates();
    table.table.insertRows({IndexPath::forRow(30)}, TableView::RowAnimation::Fade);
    table.table.endUpdates();
    table.table.scrollToRow(IndexPath::forRow(30), TableView::ScrollPosition::Top, true);
    EXPECT_TRUE(table.table.isScrollAnimating());
    // The last row cannot stand at the top: the scroll stops at the end of the content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table.table.isScrollAnimating(); }, 5000));
    // Row 30 starts at 1320, but the content is 1364 high, so the offset stops at 564.
    EXPECT_DOUBLE_EQ(table.table.contentOffset().y(), 31 * 44 - 800);
    auto *cell = table.table.cellForRow(IndexPath::forRow(30));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(table.textOf(30), "Ny rad");
    // The fade is waited for on its own, as it need not end together with the scroll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::alpha(cell) == 1.0; }, 5000)) << "the row fades in";
    // Cell geometry is in the view's coordinates, not the content's: 1320 - 564 = 756.
    EXPECT_EQ(cell->geometry(), QRect(0, 800 - 44, 390, 44));
}

TEST(TableView, DeleteMovesTheRowsBelowAndTheDeletedCellLosesItsRow)
{
    Table table(uitest::numberedRows(10));
    QPointer<platform::TableViewCell> deleted = table.table.cellForRow(IndexPath::forRow(2));
    QPointer<platform::TableViewCell> below = table.table.cellForRow(IndexPath::forRow(3));
    table.rows.rows.erase(table.rows.rows.begin() + 2);
    table.table.deleteRows({IndexPath::forRow(2)}, TableView::RowAnimation::Fade);
    // Nothing has been waited for yet: count, index paths and texts must be right while the rows
    // are still moving.
    EXPECT_EQ(table.table.numberOfRowsInSection(0), 9);
    EXPECT_EQ(table.table.indexPathForCell(deleted), std::nullopt) << "a cell being removed has no row";
    EXPECT_EQ(table.table.indexPathForCell(below), IndexPath::forRow(2)) << "the cell below keeps its content and moves up";
    EXPECT_EQ(table.textOf(2), "Rad 3");
    platform::Animation::finishAll();
    EXPECT_EQ(below->geometry().top(), 2 * 44);
    // Once the animation is over the cell may be destroyed or kept hidden; either will do.
    EXPECT_TRUE(deleted.isNull() || !deleted->isVisible());

    // Without animation it happens at once.
    table.rows.rows.erase(table.rows.rows.begin());
    table.table.deleteRows({IndexPath::forRow(0)}, TableView::RowAnimation::None);
    EXPECT_EQ(table.textOf(0), "Rad 1");
    EXPECT_EQ(platform::Animation::runningCount(), 0);
}

TEST(TableView, ReloadRowsAsksForTheRowAgainAndAnInconsistentChangeReloads)
{
    Table table(uitest::numberedRows(5));
    table.rows.rows[1] = QStringLiteral("Endret");
    table.table.reloadRows({IndexPath::forRow(1)}, TableView::RowAnimation::Automatic);
    EXPECT_EQ(table.textOf(1), "Endret");

    // The data source says 7 rows, the change names one insert: the table reloads (and warns)
    // instead of showing rows that do not match.
    table.rows.rows.push_back("a");
    table.rows.rows.push_back("b");
    // Five rows and one insert make 6, not the 7 the data source reports.
    table.table.insertRows({IndexPath::forRow(5)}, TableView::RowAnimation::Fade);
    EXPECT_EQ(table.table.numberOfRowsInSection(0), 7);
    EXPECT_EQ(table.textOf(6), "b");
}

TEST(TableView, SelfSizingRowsTakeTheirHeightFromTheCellsLayout)
{
    // Set before the table is built, so that its first layout already uses these heights.
    platform::TextMeasurer::setShared(std::make_shared<FixedMeasurer>());
    Table table({QStringLiteral("kort"), QString(45, QLatin1Char('x')), QStringLiteral("kort")},
                TableView::automaticDimension);
    // Label: 20 a line of the measurer; cell: 8 above and below.
    EXPECT_EQ(table.table.rectForRow(IndexPath::forRow(0)).height(), 36);
    EXPECT_EQ(table.table.rectForRow(IndexPath::forRow(1)).height(), 5 * 20 + 16);
    EXPECT_EQ(table.table.rectForRow(IndexPath::forRow(2)).top(), 36 + 116);

    // A cell whose content grows lays its row out again.
    auto *cell = qobject_cast<TextCell *>(table.table.cellForRow(IndexPath::forRow(0)));
    // The data changes along with the label, so the row gets the same text if its cell is asked
    // for again. 25 characters make 3 lines: 60 + 16 = 76.
    table.rows.rows[0] = QString(25, QLatin1Char('y'));
    cell->label->setText(table.rows.rows[0]);
    // The new layout comes through the event loop, not from within setText.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.table.rectForRow(IndexPath::forRow(0)).height() == 76; }, 5000));
    EXPECT_EQ(table.table.rectForRow(IndexPath::forRow(1)).top(), 76);
    // Back to measuring with real fonts, which the table below relies on.
    platform::TextMeasurer::setShared(nullptr);

    // With real fonts a long word still wraps inside the width.
    Table real({QString(300, QLatin1Char('m'))}, TableView::automaticDimension);
    EXPECT_GT(real.table.rectForRow(IndexPath::forRow(0)).height(), 60);
}

TEST(TableView, DelegateHeightsAreAskedAgainAtEndUpdates)
{
    Table table(uitest::numberedRows(5), 171);
    EXPECT_EQ(table.table.rectForRow(IndexPath::forRow(4)).top(), 4 * 171);
    table.rows.height = 80;
    // An empty pair of calls, with no row named, is enough to have the heights asked for again.
    table.table.beginUpdates();
    table.table.endUpdates();
    platform::Animation::finishAll();
    EXPECT_EQ(table.table.rectForRow(IndexPath::forRow(4)).top(), 4 * 80);
    EXPECT_EQ(table.table.cellForRow(IndexPath::forRow(4))->geometry(), QRect(0, 320, 390, 80));
}

TEST(TableView, ContentInsetsMakeRoomAboveTheKeyboard)
{
    Table table(uitest::numberedRows(40));
    const qreal end = 40 * 44 - 800;
    EXPECT_DOUBLE_EQ(table.table.maximumContentOffset().y(), end);
    const QMarginsF keyboard(0, 0, 0, 336);
    table.table.setContentInset(keyboard);
    table.table.setScrollIndicatorInsets(keyboard);
    EXPECT_DOUBLE_EQ(table.table.maximumContentOffset().y(), end + 336);
    table.table.scrollToRow(IndexPath::forRow(39), TableView::ScrollPosition::Bottom, false);
    // The row's bottom, 1760, stands at 464, just above the inset. QRect::bottom() is the last
    // pixel inside, hence the + 1.
    EXPECT_EQ(table.table.cellForRow(IndexPath::forRow(39))->geometry().bottom() + 1, 800 - 336);
    const QRect indicator = table.table.scrollIndicatorGeometry();
    EXPECT_FALSE(indicator.isEmpty());
    EXPECT_LE(indicator.bottom(), 800 - 336);

    table.table.setContentInset({});
    // The scroll above left the offset at 1296; without the inset the limit is 960 again, and the
    // table must pull it back.
    EXPECT_DOUBLE_EQ(table.table.contentOffset().y(), end) << "the offset comes back into range";
}

TEST(TableView, FooterViewFollowsTheLastRowAndStaysInPlaceAtAlphaZero)
{
    Table table(uitest::numberedRows(3));
    auto *footer = new QWidget;
    footer->resize(200, 120);
    QPointer<QWidget> guard = footer;
    table.table.setTableFooterView(footer);
    EXPECT_EQ(table.table.contentSize().height(), 3 * 44 + 120);
    // The footer keeps its height of 120, while its width of 200 is stretched to the table's 390.
    EXPECT_EQ(table.table.contentFrame(footer), QRectF(0, 132, 390, 120));
    platform::setAlpha(footer, 0);
    EXPECT_EQ(platform::alpha(footer), 0);
    // Alpha 0 is not hiding: the widget stays visible to Qt and keeps its room in the content.
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(table.table.tableFooterView(), footer);

    table.table.setTableFooterView(nullptr);
    EXPECT_EQ(table.table.contentSize().height(), 3 * 44);
    // The table owns the footer it was given. Deletion waits for the event loop, so the QPointer
    // is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000)) << "a replaced footer is deleted later";
}

TEST(TableView, TapsSelectRowsAndDragsScrollWithoutSelecting)
{
    Table table(uitest::numberedRows(50));
    auto *second = table.table.cellForRow(IndexPath::forRow(1));
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_EQ(table.rows.selected, std::vector<IndexPath>{IndexPath::forRow(1)});
    EXPECT_TRUE(second->isSelected());
    QTest::mouseClick(table.table.cellForRow(IndexPath::forRow(3)), Qt::LeftButton, {}, QPoint(100, 20));
    // One row is selected at a time: tapping row 3 deselects row 1.
    EXPECT_EQ(table.rows.deselected, std::vector<IndexPath>{IndexPath::forRow(1)});
    EXPECT_EQ(table.table.indexPathForSelectedRow(), IndexPath::forRow(3));
    EXPECT_FALSE(second->isSelected());

    // A drag that starts on a cell scrolls the content and selects nothing.
    auto *cell = table.table.cellForRow(IndexPath::forRow(10));
    // Positions are in the cell's own coordinates, so a negative y lies above it.
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(100, 30));
    QTest::mouseMove(cell, QPoint(100, 0));
    QTest::mouseMove(cell, QPoint(100, -150));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(100, -150));
    // Lets any motion left over from the lift run out before the offset is read.
    platform::Animation::finishAll();
    EXPECT_GE(table.table.contentOffset().y(), 150);
    // Still the two taps from before.
    EXPECT_EQ(table.rows.selected.size(), 2u);
}

TEST(TableView, RegisteredNibsAreDequeuedByTypeName)
{
    platform::NibRegistry::registerType<TextCell>();
    TableView table;
    table.registerCell<TextCell>();
    // Works without a data source or any rows, since the index path here only goes along with the
    // request.
    TextCell *cell = table.dequeueReusableCell<TextCell>(IndexPath::forRow(0));
    ASSERT_NE(cell, nullptr);
    // The identifier is the bare type name, without the uitest namespace.
    EXPECT_EQ(cell->reuseIdentifier(), "TextCell");
    EXPECT_EQ(platform::ReusableView::typeIdentifier<TextCell>(), "TextCell");
}

TEST(TableViewDeathTest, DequeueOfAnUnregisteredIdentifierIsFatal)
{
    // EXPECT_DEATH runs the block in a child process, so the table made in it never exists in this
    // one. The text is matched as a pattern against what the child writes to stderr, so it must
    // follow the message word for word.
    EXPECT_DEATH(
        {
            TableView table;
            table.dequeueReusableCell(QStringLiteral("ChatBotTableViewCell"), IndexPath::forRow(0));
        },
        "Unable to dequeue UITableViewCell with with reuseidentifer ChatBotTableViewCell");
    // Registered, but as another type: the typed dequeue fails the same way.
    EXPECT_DEATH(
        {
            TableView table;
            table.registerClass(QStringLiteral("OtherCell"), [] { return new TextCell; });
            table.dequeueReusableCell<uitest::OtherCell>(IndexPath::forRow(0));
        },
        "Unable to dequeue UITableViewCell with with reuseidentifer OtherCell");
}
