/*
 * Feeds the chat table from a list of keyed event copies and passes what the cells and the answer
 * area report on to the chat screen. When the table asks for a cell, the cell is given a clone of
 * the event and tied to the element's key. Its later reports go from the cell through that key to
 * the element, whatever row it has by then. Height, shown mark and prepared content are stored in
 * the element, so they outlast the cell and go into the next clone. connectTo has to run before
 * the first append, since it registers the cell types.
 */
#include "ClaimKit/ui/chat/ChatTableViewViewModel.h"

#include "ClaimKit/ui/chat/ChatBotTableViewCell.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModelDelegate.h"
#include "ClaimKit/ui/chat/StatusCardTableViewCell.h"
#include "ClaimKit/ui/chat/UserChatBubbleTableViewCell.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "platform/core/FatalError.h"

#include <QEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace ck {

using platform::IndexPath;
using platform::TableView;

ChatTableViewViewModel::ChatTableViewViewModel() = default;
ChatTableViewViewModel::~ChatTableViewViewModel() = default;

void ChatTableViewViewModel::connectTo(TableView *tableView)
{
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->registerCell<UserChatBubbleTableViewCell>();
    tableView->registerCell<ChatBotTableViewCell>();
    tableView->registerCell<StatusCardTableViewCell>();
}

void ChatTableViewViewModel::append(const ChatEventPtr &event, TableView *tableView)
{
    tableView->beginUpdates();
    // Keys count up and are not reused, so a key left over from a deleted row can't match a later
    // one. The element is added before insertRows because the table asks this model for its row
    // count. With two rows present, the new one gets index 2.
    m_elements.push_back({m_nextKey++, event->clone()});
    const IndexPath indexPath = IndexPath::forRow(int(m_elements.size()) - 1);
    tableView->insertRows({indexPath}, TableView::RowAnimation::Fade);
    tableView->endUpdates();
    tableView->scrollToRow(indexPath, TableView::ScrollPosition::Top, true);
}

void ChatTableViewViewModel::showActions(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event,
                                         TableView *tableView)
{
    auto *inputView = new ChatInputView(event->inputControlType(), nullptr);
    // The view is configured at the table's full width and only then cut to its intrinsic size,
    // because what it measures can depend on the width it has.
    inputView->setGeometry(0, 0, tableView->width(), tableView->height());
    m_chatInputView = inputView;
    inputView->setDelegate(this);
    inputView->configure(actions, event);
    inputView->setGeometry(QRect(QPoint(0, 0), inputView->intrinsicContentSize()));
    tableView->setTableFooterView(inputView);
    m_footerTable = tableView;
    // From here on eventFilter sees the layout requests of the answer area and follows its changes
    // of height.
    inputView->installEventFilter(this);
    scrollAnswerAreaToVisible(tableView);
}

void ChatTableViewViewModel::scrollAnswerAreaToVisible(TableView *tableView)
{
    // The footer's own geometry is in the viewport's coordinates; the scroll takes the content's.
    if (m_chatInputView && tableView->tableFooterView() == m_chatInputView)
        tableView->scrollRectToVisible(tableView->rectForTableFooterView(), true);
}

bool ChatTableViewViewModel::eventFilter(QObject *watched, QEvent *event)
{
    // The answer area asks to be laid out again when what it shows changes; when its height
    // changes with it, the footer takes the new height and is scrolled into view again.
    if (event->type() == QEvent::LayoutRequest && watched == m_chatInputView && m_footerTable
        && m_footerTable->tableFooterView() == m_chatInputView) {
        // An unchanged height ends here, so a layout request caused by the resize below does not
        // start another round.
        const int height = m_chatInputView->intrinsicContentSize().height();
        if (height != m_chatInputView->height()) {
            m_chatInputView->resize(m_chatInputView->width(), height);
            // Setting the same footer again is what makes the table take over its new height.
            m_footerTable->setTableFooterView(m_chatInputView);
            scrollAnswerAreaToVisible(m_footerTable);
        }
    }
    // The base class returns false, so the answer area still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void ChatTableViewViewModel::removeCurrentEventActionsIn(TableView *tableView)
{
    // The fade is started as the chat has always done, but the footer goes at once.
    if (QWidget *footer = tableView->tableFooterView())
        animateAlpha(footer, 0, footerFadeDuration);
    tableView->setTableFooterView(nullptr);
}

void ChatTableViewViewModel::reloadCellAt(const IndexPath &indexPath, TableView *tableView)
{
    // The empty pair inserts and deletes nothing. It makes the table ask for the row heights
    // again, which brings in a height that recievedHeight has just stored.
    tableView->beginUpdates();
    tableView->endUpdates();
    tableView->scrollToRow(indexPath, TableView::ScrollPosition::Bottom, true);
    // While a question waits for its answer, its answers stay in view below the row.
    scrollAnswerAreaToVisible(tableView);
}

void ChatTableViewViewModel::removeElement(const ChatEventPtr &event, TableView *tableView)
{
    // Take keys 1 and 7, both with the id "q1", and a failure reported by the cell of key 7. Row 0
    // matches the id but is passed over, because key 7 is still in the list with that id, and the
    // search goes on to key 7. With no failing key, or one that belongs to another id, the first
    // match goes.
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].event->id != event->id)
            continue;
        // The segments of one chat reuse ids ("q1", "q2"): the row of the cell that failed goes,
        // not an earlier message of the same id.
        if (m_failingKey && m_elements[i].key != *m_failingKey && hasElement(*m_failingKey, event->id))
            continue;
        // The element is erased before deleteRows, so that the row count the table asks for
        // already fits the deletion.
        tableView->beginUpdates();
        m_elements.erase(m_elements.begin() + std::ptrdiff_t(i));
        tableView->deleteRows({IndexPath::forRow(int(i))}, TableView::RowAnimation::None);
        tableView->endUpdates();
        // One call deletes one row at most; leaving here also means the loop does not go on over a
        // list that has just shifted.
        return;
    }
}

bool ChatTableViewViewModel::hasElement(std::uint64_t key, const QString &id) const
{
    return std::any_of(m_elements.begin(), m_elements.end(),
                       [&](const Element &element) { return element.key == key && element.event->id == id; });
}

// Marks the failing cell's element while the delegate is told, because the delegate calls
// removeElement from inside that call. The key is copied rather than the pointer kept, since the
// removal makes the pointer invalid. The rollback puts back the former value on return, so a later
// removeElement goes by id alone again. A cell without an element leaves the key empty.
void ChatTableViewViewModel::failedToPrepare(QWidget *cell, const AnyError &error, const ChatEventPtr &event)
{
    const Element *element = elementOfCell(cell);
    const QScopedValueRollback failing(m_failingKey, element ? std::optional(element->key) : std::nullopt);
    if (m_delegate)
        m_delegate->chatTableViewViewModelFailedToPrepareContentFor(*this, event, error);
}

// Goes from cell to key to row. The row is searched for each time, since a deletion moves the
// later rows up: after row 0 is deleted, the element of row 2 is found at row 1. A cell whose row
// was deleted still has its old key here, and that key matches no element.
std::optional<int> ChatTableViewViewModel::rowOfCell(const QWidget *cell) const
{
    const auto key = m_cellElements.constFind(cell);
    if (key == m_cellElements.constEnd())
        return std::nullopt;
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].key == *key)
            return int(i);
    return std::nullopt;
}

// The pointer leads into m_elements and holds only until an element is added or removed, so use it
// at once and don't store it.
ChatTableViewViewModel::Element *ChatTableViewViewModel::elementOfCell(const QWidget *cell)
{
    const std::optional<int> row = rowOfCell(cell);
    return row ? &m_elements[std::size_t(*row)] : nullptr;
}

int ChatTableViewViewModel::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_elements.size());
}

platform::TableViewCell *ChatTableViewViewModel::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                               const IndexPath &indexPath)
{
    // A row outside the list throws here instead of reading past the end.
    const Element &element = m_elements.at(std::size_t(indexPath.row));
    // The cell gets a copy: what it changes of its event is its own until it reports it.
    const ChatEventPtr event = element.event->clone();
    // As on the platform, a dequeued cell already has the table's width: cells measure at it.
    const QSize cellSize(tableView->viewport()->width(), int(element.event->contentHeight.value_or(defaultRowHeight)));
    switch (event->presentationType()) {
    case ChatEventPresentationType::StatusCard: {
        auto *cell = tableView->dequeueReusableCell<StatusCardTableViewCell>(indexPath);
        // The tie is made before configure, so that a report the cell sends while being configured
        // already finds this element. Inserting replaces the key of the row the cell showed
        // before; the two cases below keep the same order.
        m_cellElements.insert(cell, element.key);
        cell->resize(cellSize);
        cell->setDelegate(this);
        cell->configure(event);
        return cell;
    }
    case ChatEventPresentationType::OperatorMessageBubble: {
        auto *cell = tableView->dequeueReusableCell<ChatBotTableViewCell>(indexPath);
        m_cellElements.insert(cell, element.key);
        cell->resize(cellSize);
        cell->setDelegate(this);
        cell->configure(event);
        return cell;
    }
    case ChatEventPresentationType::UserAnswerBubble: {
        auto *cell = tableView->dequeueReusableCell<UserChatBubbleTableViewCell>(indexPath);
        m_cellElements.insert(cell, element.key);
        cell->resize(cellSize);
        cell->setDelegate(this);
        cell->configure(event);
        return cell;
    }
    // A modal event has no cell. The chat screen presents it as a screen of its own, so one found
    // among the rows ends in the fatal error below.
    case ChatEventPresentationType::Modal:
        break;
    }
    platform::fatalError(QStringLiteral("No handling for presentation type ") + event->printedForm());
}

qreal ChatTableViewViewModel::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    const Element &element = m_elements.at(std::size_t(indexPath.row));
    // A row counts as 171 high until its cell has reported a height; once 240 is reported, the
    // next layout gets 240.
    return element.event->contentHeight.value_or(defaultRowHeight);
}

qreal ChatTableViewViewModel::tableViewHeightForFooterInSection(TableView *, int)
{
    // This is the footer of the section, not the table footer that holds the answer area.
    return footerHeight;
}

void ChatTableViewViewModel::didFinishDisplaying(QWidget *cell, const ChatEventPtr &event)
{
    // A cell whose row has gone (deleted) has nothing to mark; the chat still hears of it.
    if (Element *element = elementOfCell(cell))
        element->event->isDisplayedOnce = true;
    // The delegate gets the cell's copy of the event, while the mark above was made on the model's
    // copy.
    if (m_delegate)
        m_delegate->chatTableViewViewModelDidFinishDisplaying(*this, event, cell);
}

void ChatTableViewViewModel::recievedHeight(QWidget *cell, qreal height)
{
    // The height belongs to the reporting cell's own row, not to whichever row is last.
    Element *element = elementOfCell(cell);
    // A height from a cell whose row has gone is dropped, and no new layout is asked for.
    if (!element)
        return;
    // Stored before the delegate is told, because the layout the delegate starts reads the height
    // back through tableViewHeightForRowAtIndexPath.
    element->event->contentHeight = height;
    if (m_delegate)
        m_delegate->chatTableViewViewModelNeedsUpdatedHeighForCell(*this, cell);
}

void ChatTableViewViewModel::chatBotTableViewDidFinishDisplaying(ChatBotTableViewCell &cell, const ChatEventPtr &event)
{
    didFinishDisplaying(&cell, event);
}

void ChatTableViewViewModel::chatBotTableViewRecievedFinalContentHeight(ChatBotTableViewCell &cell, qreal height)
{
    recievedHeight(&cell, height);
}

void ChatTableViewViewModel::chatBotTableViewWillPrepareEmbedableContentFor(ChatBotTableViewCell &, const ChatEventPtr &) {}

void ChatTableViewViewModel::chatBotTableViewDidPrepareEmbedableContent(ChatBotTableViewCell &cell,
                                                                       const EmbedableContentPtr &content,
                                                                       const ChatEventPtr &)
{
    // Kept in the element so that the next cell configured for this row gets the prepared content
    // with its clone.
    if (Element *element = elementOfCell(&cell))
        element->event->embedableContent = content;
}

void ChatTableViewViewModel::chatBotTableViewFailedToPrepareEmbedableContentWith(ChatBotTableViewCell &cell,
                                                                                const AnyError &error,
                                                                                const ChatEventPtr &event)
{
    failedToPrepare(&cell, error, event);
}

void ChatTableViewViewModel::userChatBubbleTableViewCellDidFinishDisplaying(UserChatBubbleTableViewCell &cell,
                                                                           const ChatEventPtr &event)
{
    didFinishDisplaying(&cell, event);
}

void ChatTableViewViewModel::userChatBubbleTableViewCellRecievedFinalContentHeight(UserChatBubbleTableViewCell &cell,
                                                                                  qreal height)
{
    recievedHeight(&cell, height);
}

void ChatTableViewViewModel::statusCardTableViewCellDidFinishDisplaying(StatusCardTableViewCell &cell,
                                                                      const ChatEventPtr &event)
{
    didFinishDisplaying(&cell, event);
}

void ChatTableViewViewModel::statusCardTableViewCellWillPrepareEmbedableContentFor(StatusCardTableViewCell &,
                                                                                  const ChatEventPtr &)
{
}

void ChatTableViewViewModel::statusCardTableViewCellRecievedFinalContentHeight(StatusCardTableViewCell &cell, qreal height)
{
    recievedHeight(&cell, height);
}

void ChatTableViewViewModel::statusCardTableViewCellDidPrepareEmbedableContent(StatusCardTableViewCell &cell,
                                                                              const EmbedableContentPtr &content,
                                                                              const ChatEventPtr &)
{
    // As for operator messages, the content is kept with the row and not with the cell, which may
    // be reused for another event.
    if (Element *element = elementOfCell(&cell))
        element->event->embedableContent = content;
}

void ChatTableViewViewModel::statusCardTableViewCellFailedToPrepareEmbedableContentWith(StatusCardTableViewCell &cell,
                                                                                       const AnyError &error,
                                                                                       const ChatEventPtr &event)
{
    failedToPrepare(&cell, error, event);
}

void ChatTableViewViewModel::chatInputViewDidSelect(ChatInputView &, const ChatEventActionPtr &action, const QVariant &value)
{
    // The answer area stays as it is here; it is taken away when the chat controller asks for that
    // through the delegate.
    if (m_delegate)
        m_delegate->chatTableViewViewModelDidSelectAction(*this, action, value);
}

} // namespace ck
