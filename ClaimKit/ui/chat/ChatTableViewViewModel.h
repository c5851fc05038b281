#pragma once

#include "ClaimKit/ui/chat/ChatBotTableViewCellDelegate.h"
#include "ClaimKit/ui/chat/StatusCardTableViewCellDelegate.h"
#include "ClaimKit/ui/chat/UserChatBubbleTableViewCellDelegate.h"
#include "ClaimKit/ui/input/ChatInputControllerView.h"
#include "ClaimKit/ui/input/ChatInputView.h"
#include "ClaimKit/ui/input/ChatInputViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

namespace ck {

class ChatTableViewViewModelDelegate;

// The rows and the footer of the chat table: one element per row (the model's own copy of the
// event, which keeps whether it was shown, its measured height and its prepared content), and the
// answer area of the current question as the table's footer. Data source and delegate of the
// table, delegate of the cells and of the answer area. Main thread only.
//
// Each cell is tied to the element it was configured for when the table asks for it; a cell's
// reports change that element, whichever row is last and whether or not the cell is still on
// screen. A cell reused for another row is tied to the new row.
class ChatTableViewViewModel : public QObject,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public ChatInputViewDelegate,
                               public ChatBotTableViewCellDelegate,
                               public UserChatBubbleTableViewCellDelegate,
                               public StatusCardTableViewCellDelegate {
    Q_OBJECT
public:
    static constexpr qreal defaultRowHeight = 171;
    static constexpr qreal footerHeight = 1;
    static constexpr double footerFadeDuration = 0.1;

    ChatTableViewViewModel();
    ~ChatTableViewViewModel() override;

    // Not owned: the chat screen, which owns this model.
    ChatTableViewViewModelDelegate *delegate() const { return m_delegate; }
    void setDelegate(ChatTableViewViewModelDelegate *delegate) { m_delegate = delegate; }

    void connectTo(platform::TableView *tableView);
    // Adds a row at the end (faded in) and scrolls it to the top.
    void append(const ChatEventPtr &event, platform::TableView *tableView);
    // Makes a new answer area for the event's input-control kind the table's footer and scrolls it
    // into view; again when it changes height.
    void showActions(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event,
                     platform::TableView *tableView);
    // Scrolls the answer area, while there is one, wholly into the visible part of the table.
    void scrollAnswerAreaToVisible(platform::TableView *tableView);
    void removeCurrentEventActionsIn(platform::TableView *tableView);
    // Lays the rows out again with their heights and scrolls the row to the bottom, and the
    // answer area, while there is one, into view.
    void reloadCellAt(const platform::IndexPath &indexPath, platform::TableView *tableView);
    // Deletes the first row whose event has the event's id; nothing when there is none. Told of a
    // cell whose content failed, the row that cell shows, though an earlier row has the same id.
    void removeElement(const ChatEventPtr &event, platform::TableView *tableView);

    // Read-only views of the elements, for the screen and tests.
    int elementCount() const { return int(m_elements.size()); }
    ChatEventPtr elementAt(int row) const { return m_elements.at(std::size_t(row)).event; }
    ChatInputView *chatInputView() const { return m_chatInputView; }
    // The row of the element a cell shows, also when the cell is off screen; none once its row has
    // gone or the cell shows no row.
    std::optional<int> rowOfCell(const QWidget *cell) const;

    // Data source and table delegate.
    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                           const platform::IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    qreal tableViewHeightForFooterInSection(platform::TableView *tableView, int section) override;

    // Cells and answer area.
    void chatBotTableViewDidFinishDisplaying(ChatBotTableViewCell &cell, const ChatEventPtr &event) override;
    void chatBotTableViewRecievedFinalContentHeight(ChatBotTableViewCell &cell, qreal height) override;
    void chatBotTableViewWillPrepareEmbedableContentFor(ChatBotTableViewCell &cell, const ChatEventPtr &event) override;
    void chatBotTableViewDidPrepareEmbedableContent(ChatBotTableViewCell &cell, const EmbedableContentPtr &content,
                                                    const ChatEventPtr &event) override;
    void chatBotTableViewFailedToPrepareEmbedableContentWith(ChatBotTableViewCell &cell, const AnyError &error,
                                                             const ChatEventPtr &event) override;
    void userChatBubbleTableViewCellDidFinishDisplaying(UserChatBubbleTableViewCell &cell, const ChatEventPtr &event) override;
    void userChatBubbleTableViewCellRecievedFinalContentHeight(UserChatBubbleTableViewCell &cell, qreal height) override;
    void statusCardTableViewCellDidFinishDisplaying(StatusCardTableViewCell &cell, const ChatEventPtr &event) override;
    void statusCardTableViewCellWillPrepareEmbedableContentFor(StatusCardTableViewCell &cell,
                                                               const ChatEventPtr &event) override;
    void statusCardTableViewCellRecievedFinalContentHeight(StatusCardTableViewCell &cell, qreal height) override;
    void statusCardTableViewCellDidPrepareEmbedableContent(StatusCardTableViewCell &cell, const EmbedableContentPtr &content,
                                                           const ChatEventPtr &event) override;
    void statusCardTableViewCellFailedToPrepareEmbedableContentWith(StatusCardTableViewCell &cell, const AnyError &error,
                                                                    const ChatEventPtr &event) override;
    void chatInputViewDidSelect(ChatInputView &view, const ChatEventActionPtr &action, const QVariant &value) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Element {
        std::uint64_t key;
        ChatEventPtr event;
    };
    Element *elementOfCell(const QWidget *cell);
    void didFinishDisplaying(QWidget *cell, const ChatEventPtr &event);
    void recievedHeight(QWidget *cell, qreal height);
    void failedToPrepare(QWidget *cell, const AnyError &error, const ChatEventPtr &event);
    bool hasElement(std::uint64_t key, const QString &id) const;

    std::vector<Element> m_elements;
    std::uint64_t m_nextKey = 1;
    // Which element each cell was last configured for.
    QHash<const QWidget *, std::uint64_t> m_cellElements;
    // While a cell's failure is reported: the element that cell shows.
    std::optional<std::uint64_t> m_failingKey;
    QPointer<ChatInputView> m_chatInputView;
    QPointer<platform::TableView> m_footerTable; // the table m_chatInputView is the footer of
    ChatTableViewViewModelDelegate *m_delegate = nullptr;
};

} // namespace ck
