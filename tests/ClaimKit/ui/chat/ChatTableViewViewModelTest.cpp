#include "ClaimKit/ui/chat/ChatBotTableViewCell.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModel.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModelDelegate.h"
#include "ClaimKit/ui/chat/UserChatBubbleTableViewCell.h"
#include "ClaimKit/ui/input/ChatInputControllerView.h"
#include "ClaimKit/ui/input/ChatInputView.h"
#include "platform/ui/TableView.h"

#include "ManualClock.h"
#include "RecordingHostCell.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ck;
using platform::IndexPath;

namespace chattableviewviewmodeltest {

ChatEventPtr answer(const QString &id, const QString &text)
{
    auto event = ChatEvent::answerBubble({text}, id);
    return event;
}

ChatEventPtr buttonQuestion(const QString &id)
{
    auto event = operatorMessage(id, {QStringLiteral("Velg")});
    event->controllType = QStringLiteral("ButtonInput");
    return event;
}

// The chat screen's side of the model: records what the model tells it and, like the screen,
// answers index paths from the table.
class RecordingScreen : public ChatTableViewViewModelDelegate {
public:
    explicit RecordingScreen(platform::TableView &table) : m_table(table) {}
    void chatTableViewViewModelDidFinishDisplaying(ChatTableViewViewModel &, const ChatEventPtr &event, QWidget *) override
    {
        calls << QStringLiteral("finished ") + event->id;
    }
    void chatTableViewViewModelDidSelectAction(ChatTableViewViewModel &, const ChatEventActionPtr &action,
                                               const QVariant &) override
    {
        calls << QStringLiteral("selected ") + action->id;
    }
    void chatTableViewViewModelNeedsUpdatedHeighForCell(ChatTableViewViewModel &, QWidget *) override
    {
        calls << QStringLiteral("height");
    }
    void chatTableViewViewModelFailedToPrepareContentFor(ChatTableViewViewModel &, const ChatEventPtr &event,
                                                         const AnyError &) override
    {
        calls << QStringLiteral("failed ") + event->id;
    }
    std::optional<IndexPath> indexPathFor(QWidget *cell) override { return m_table.indexPathForCell(cell); }

    QStringList calls;

private:
    platform::TableView &m_table;
};

class ChatTableViewViewModelTest : public ::testing::Test {
protected:
    ChatTableViewViewModelTest()
    {
        table.resize(390, 800);
        table.show();
        model.setDelegate(&screen);
        model.connectTo(&table);
    }

    qreal rowHeight(int row) const { return table.rectForRow(IndexPath::forRow(row)).height(); }

    ManualClockInstalled installed;
    platform::TableView table;
    ChatTableViewViewModel model;
    RecordingScreen screen{table};
};

// Rows follow the elements; each row has the height its own cell reported; the section footer is 1 high with no title.
TEST_F(ChatTableViewViewModelTest, RowsAndHeights)
{
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
    EXPECT_EQ(model.tableViewHeightForFooterInSection(&table, 0), ChatTableViewViewModel::footerHeight);
    EXPECT_FALSE(model.tableViewTitleForFooterInSection(&table, 0).has_value());

    // Answer cells measure and report as the table asks for them.
    model.append(answer(QStringLiteral("a"), QStringLiteral("Ja")), &table);
    model.append(answer(QStringLiteral("b"), QString(200, QLatin1Char('x'))), &table);
    model.append(operatorMessage(QStringLiteral("c"), {QStringLiteral("Hei")}), &table);
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    EXPECT_EQ(model.elementAt(0)->id, QStringLiteral("a"));
    EXPECT_EQ(model.elementAt(2)->id, QStringLiteral("c"));

    // Every cell measured its own row before showing it.
    ASSERT_TRUE(model.elementAt(0)->contentHeight && model.elementAt(1)->contentHeight && model.elementAt(2)->contentHeight);
    const qreal operatorRow = *model.elementAt(2)->contentHeight;
    const qreal shortAnswer = *model.elementAt(0)->contentHeight;
    const qreal longAnswer = *model.elementAt(1)->contentHeight;
    EXPECT_GT(longAnswer, shortAnswer);
    table.beginUpdates();
    table.endUpdates();
    EXPECT_EQ(rowHeight(0), shortAnswer);
    EXPECT_EQ(rowHeight(1), longAnswer);
    EXPECT_TRUE(model.elementAt(0)->isDisplayedOnce);

    // The measured height belongs to the row that reported it: a report from the first row's cell
    // changes the first row, not the last one.
    auto *first = qobject_cast<UserChatBubbleTableViewCell *>(table.cellForRow(IndexPath::forRow(0)));
    ASSERT_TRUE(first);
    model.userChatBubbleTableViewCellRecievedFinalContentHeight(*first, 321);
    EXPECT_EQ(*model.elementAt(0)->contentHeight, 321);
    EXPECT_EQ(*model.elementAt(2)->contentHeight, operatorRow);
    table.reloadData();
    EXPECT_EQ(rowHeight(0), 321);
    EXPECT_EQ(rowHeight(2), operatorRow);

}

// Cells report into the row they show, wherever the table has scrolled; a cell with no row at all
// (the table cannot name one) changes nothing, the chat still hears that it finished, and nothing
// ends the app.
TEST_F(ChatTableViewViewModelTest, ReportsFromCellsOffScreenReachTheirOwnRow)
{
    for (int i = 0; i < 30; ++i)
        model.append(answer(QStringLiteral("a%1").arg(i), QStringLiteral("Svar %1").arg(i)), &table);
    table.scrollToRow(IndexPath::forRow(29), platform::TableView::ScrollPosition::Bottom, false);
    auto *first = qobject_cast<UserChatBubbleTableViewCell *>(table.cellForRow(IndexPath::forRow(29)));
    ASSERT_TRUE(first);
    // Scroll away from the row: its cell leaves the screen and is reused for a row up there. A
    // late report from it belongs to the row it shows now, not to the row it left or the last row.
    const qreal lastRow = *model.elementAt(29)->contentHeight;
    table.scrollToRow(IndexPath::forRow(0), platform::TableView::ScrollPosition::Top, false);
    const std::optional<int> now = model.rowOfCell(first);
    ASSERT_TRUE(now);
    ASSERT_NE(*now, 29);
    model.userChatBubbleTableViewCellRecievedFinalContentHeight(*first, 444);
    EXPECT_EQ(*model.elementAt(*now)->contentHeight, 444);
    EXPECT_EQ(*model.elementAt(29)->contentHeight, lastRow);

    // A bot cell that never was in the table: no row at all. Its reports change nothing and
    // still reach the screen where they carry news for the chat.
    ChatBotTableViewCell stray;
    auto event = operatorMessage(QStringLiteral("stray"), {QStringLiteral("Hei")});
    screen.calls.clear();
    model.chatBotTableViewDidFinishDisplaying(stray, event);
    model.chatBotTableViewRecievedFinalContentHeight(stray, 500);
    model.chatBotTableViewDidPrepareEmbedableContent(stray, nullptr, event);
    EXPECT_EQ(screen.calls, QStringList{QStringLiteral("finished stray")});
    for (int row = 0; row < model.elementCount(); ++row)
        EXPECT_NE(model.elementAt(row)->contentHeight.value_or(0), 500) << row;
    EXPECT_LE(table.cellWidgetCount(), 25);
}

// Deleting by id removes the first row with that id only; an unknown id removes nothing.
TEST_F(ChatTableViewViewModelTest, RemovingTheRowOfAFailedEvent)
{
    model.append(answer(QStringLiteral("x"), QStringLiteral("1")), &table);
    model.append(answer(QStringLiteral("y"), QStringLiteral("2")), &table);
    model.append(answer(QStringLiteral("x"), QStringLiteral("3")), &table);
    model.removeElement(answer(QStringLiteral("none"), QString()), &table);
    EXPECT_EQ(model.elementCount(), 3);
    model.removeElement(answer(QStringLiteral("x"), QString()), &table);
    ASSERT_EQ(model.elementCount(), 2);
    EXPECT_EQ(model.elementAt(0)->messageLines, QStringList{QStringLiteral("2")});
    EXPECT_EQ(model.elementAt(1)->messageLines, QStringList{QStringLiteral("3")});
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);
}

// Showing answers twice replaces the first answer area; taking them away leaves no footer at
// once; an answer while no screen listens is dropped.
TEST_F(ChatTableViewViewModelTest, AnswerAreaInTheFooter)
{
    auto action = std::make_shared<ButtonInputAction>(QStringLiteral("yes"), QStringLiteral("Ja"), std::nullopt, false,
                                                      nullptr, std::any(), true, QVariant(QStringLiteral("1")));
    model.showActions({action}, buttonQuestion(QStringLiteral("q")), &table);
    QPointer<QWidget> firstArea = table.tableFooterView();
    ASSERT_TRUE(firstArea);
    EXPECT_GT(firstArea->height(), 0);
    model.showActions({action}, buttonQuestion(QStringLiteral("q")), &table);
    EXPECT_NE(table.tableFooterView(), firstArea.data());
    ASSERT_TRUE(model.chatInputView());

    model.chatInputViewDidSelect(*model.chatInputView(), action, QStringLiteral("1"));
    EXPECT_EQ(screen.calls.last(), QStringLiteral("selected yes"));
    model.setDelegate(nullptr);
    screen.calls.clear();
    model.chatInputViewDidSelect(*model.chatInputView(), action, QStringLiteral("1"));
    EXPECT_TRUE(screen.calls.isEmpty());

    model.removeCurrentEventActionsIn(&table);
    EXPECT_EQ(table.tableFooterView(), nullptr);
}

} // namespace chattableviewviewmodeltest
