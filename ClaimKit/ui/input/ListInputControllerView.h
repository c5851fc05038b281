#pragma once

#include "ClaimKit/ui/input/ChatInputControllerView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <vector>

namespace platform {
class TableView;
}

namespace ck {

class ListInputMultiselectHeaderView;

// The input control of list questions: one row per entry of the event's list action. In single
// choice a tap answers at once; in multiple choice the header's done button answers with every
// selected row and is enabled only while one is. The answer is the chosen entries' values, a
// string list in the table's order of selected rows. Loaded from the nib "ListInputControllerView".
// Main thread only.
class ListInputControllerView : public ChatInputControllerView,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
    Q_OBJECT

public:
    explicit ListInputControllerView(QWidget *parent = nullptr);

    platform::TableView *valuesTableView() const { return m_valuesTableView; }
    ListInputMultiselectHeaderView *multiselectHeaderView() const { return m_multiselectHeaderView; }
    bool isMultiselect() const { return m_isMultiselect; }

    void configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event) override;
    // The table's content height and 18, at most half the height of the chat table (of the
    // topmost view while the control stands in no table).
    QSize intrinsicContentSize() const override;

    int tableViewNumberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                            const platform::IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(platform::TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(platform::TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

private:
    void reportSelectedValues();
    void updateDoneButton();
    // The view whose half height caps the control: the table it stands in, else the topmost view.
    const QWidget *capReferenceView() const;

    platform::TableView *m_valuesTableView = nullptr;
    ListInputMultiselectHeaderView *m_multiselectHeaderView = nullptr;
    std::vector<ListInputValue> m_values;
    ChatEventActionPtr m_action; // the list action, or none
    bool m_isMultiselect = true;
};

} // namespace ck
