/*
 * Drives the multi-select screen by mouse clicks or by a direct call to its save handler, and
 * checks what reaches the delegate. The fixture puts the screen on a navigation stack inside a
 * shown window, with a question, earlier codes and a recording delegate already set. Each test
 * then saves once and reads the recorded pair of lists. Saving also takes the screen off the
 * stack, so both tests end by waiting for the root to stand alone.
 */
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "ClaimKit/ui/modal/MultiSelectViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include "Screenshots.h"

#include <QApplication>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

using namespace ck;

namespace multiselectscreentest {

class RecordingMultiSelectDelegate : public MultiSelectViewControllerDelegate {
public:
    void multiselectDidSave(const QStringList &values, const QStringList &readableValues) override
    {
        // One entry is kept for each call, so a save that reported twice would show up as a size
        // of 2.
        saves.push_back({values, readableValues});
    }
    std::vector<std::pair<QStringList, QStringList>> saves;
};

// A form at the root with the multi-select screen pushed on top, as the process guides show it.
class MultiSelectScreenTest : public ::testing::Test {
protected:
    // Hands back a plain pointer to a screen that the navigation controller owns. It is good only
    // while the screen is on the stack, so the tests stop using it once they have saved.
    MultiSelectViewController *push(std::optional<std::vector<MultiSelectAlternative>> alternatives, const QStringList &earlier)
    {
        auto navigation = std::make_unique<platform::NavigationController>(std::make_unique<platform::ViewController>());
        // Taken before the move below, which leaves the local unique_ptr empty.
        this->navigation = navigation.get();
        window.resize(390, 844);
        window.setRootViewController(std::move(navigation));
        window.show();
        QApplication::setActiveWindow(&window);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        auto screen = std::make_unique<MultiSelectViewController>();
        auto *made = screen.get();
        made->setQuestion(std::move(alternatives));
        made->setSelectedValues(earlier);
        made->setDelegate(&receiver);
        this->navigation->pushViewController(std::move(screen), false);
        return made;
    }

    platform::Window window;
    platform::NavigationController *navigation = nullptr;
    RecordingMultiSelectDelegate receiver;
};

// Two alternatives share the code "2" on purpose, to show which of them an earlier "2" ticks.
const std::vector<MultiSelectAlternative> yesNo{{QStringLiteral("1"), QStringLiteral("Ja")},
                                                {QStringLiteral("2"), QStringLiteral("Nei")},
                                                {QStringLiteral("2"), QStringLiteral("Kanskje")}};

TEST_F(MultiSelectScreenTest, EarlierCodesAreTickedAndSaveHandsBackCodesAndLabels)
{
    // "2" matches rows 1 and 2 but ticks row 1 alone, "9" matches nothing, and the repeated "2"
    // adds no further row.
    auto *screen = push(yesNo, {QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("2")});
    platform::TableView *table = screen->tableView();
    ASSERT_NE(table, nullptr);
    QTRY_VERIFY(table->cellForRow(platform::IndexPath::forRow(1)) != nullptr);
    // The first alternative with the code only; an unknown code is skipped.
    ASSERT_EQ(table->indexPathsForSelectedRows().size(), 1u);
    EXPECT_EQ(table->indexPathsForSelectedRows().front().row, 1);
    EXPECT_TRUE(table->cellForRow(platform::IndexPath::forRow(1))->isSelected());

    QTest::mouseClick(table->cellForRow(platform::IndexPath::forRow(0)), Qt::LeftButton);
    QTRY_COMPARE(table->indexPathsForSelectedRows().size(), 2u);
    auto *save = window.findChild<QPushButton *>(QStringLiteral("navigationRightButton0"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Lagre"));
    EXPECT_TRUE(save->isVisible());
    saveScreenshot(&window, QStringLiteral("multiselect-screen"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(receiver.saves.size(), 1u);
    // The two lists run in parallel: the label at an index belongs to the code at the same index.
    // The order of the pairs is left open, hence the lookup of "Ja" at the position of "1".
    EXPECT_EQ(receiver.saves[0].first.size(), receiver.saves[0].second.size());
    EXPECT_TRUE(receiver.saves[0].first.contains(QStringLiteral("1")));
    EXPECT_TRUE(receiver.saves[0].second.contains(QStringLiteral("Nei")));
    EXPECT_EQ(receiver.saves[0].second.indexOf(QStringLiteral("Ja")), receiver.saves[0].first.indexOf(QStringLiteral("1")));
    QTRY_COMPARE(navigation->viewControllers().size(), 1u);
}

TEST_F(MultiSelectScreenTest, NothingTickedOrNoQuestionSavesTwoEmptyLists)
{
    // Without a question there are no rows, so the earlier "1" has nothing to tick and is not
    // handed back either.
    auto *screen = push(std::nullopt, {QStringLiteral("1")});
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    screen->saveButtonPressed();
    ASSERT_EQ(receiver.saves.size(), 1u);
    EXPECT_TRUE(receiver.saves[0].first.isEmpty());
    EXPECT_TRUE(receiver.saves[0].second.isEmpty());
    QTRY_COMPARE(navigation->viewControllers().size(), 1u);
}

} // namespace multiselectscreentest
