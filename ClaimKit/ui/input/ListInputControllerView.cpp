/*
 * Shows the entries of a list action as table rows and reports the chosen values. configure()
 * takes over the action, its entries and the choice mode, then reloads the table, which calls back
 * into this object as its data source and delegate. The table alone holds the selection: both the
 * done button's state and the answer are read from it when needed. In single choice a selection
 * leads straight to the report; in multiple choice it only refreshes the done button, whose tap
 * leads there.
 */
#include "ClaimKit/ui/input/ListInputControllerView.h"

#include "ClaimKit/ui/input/ListInputMultiselectHeaderView.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/ui/TableView.h"

#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace ck {

namespace {

// The row's texts: the entry's label, with empty subtitle and value.
struct CellDataSource final : SVKFFCellDataSource {
    // Holds its own copy of the label, so a cell's text does not depend on the entry list staying
    // unchanged.
    explicit CellDataSource(QString title) : title(std::move(title)) {}
    QString titleText() const override { return title; }
    std::optional<QString> subtitleText() const override { return QString(); }
    std::optional<QString> valueText() const override { return QString(); }
    QString title;
};

} // namespace

ListInputControllerView::ListInputControllerView(QWidget *parent) : ChatInputControllerView(parent)
{
    m_valuesTableView = new platform::TableView(this);
    m_valuesTableView->setObjectName(QStringLiteral("valuesTableView"));
    m_multiselectHeaderView = new ListInputMultiselectHeaderView(this);
    m_multiselectHeaderView->setObjectName(QStringLiteral("multiselectHeaderView"));
    // Stays hidden and outside the layout until configure() finds a multiple-choice event and
    // hands it to the table.
    m_multiselectHeaderView->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_valuesTableView);
}

void ListInputControllerView::configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event)
{
    // Only the first action counts. If there is none, or it is not a list action, the action stays
    // null and reportSelectedValues() sends nothing.
    m_action = nullptr;
    if (!actions.empty() && std::dynamic_pointer_cast<ListInputActionType>(actions.front()))
        m_action = actions.front();
    if (auto list = std::dynamic_pointer_cast<ListInputActionType>(m_action)) {
        for (const ListInputValue &value : list->values())
            m_values.push_back(value);
    }
    // Without an event the control falls back to single choice.
    m_isMultiselect = event ? event->isMultiselect : false;

    m_valuesTableView->setDataSource(this);
    m_valuesTableView->setDelegate(this);
    m_valuesTableView->registerCell<SVKFFCell>();
    setBackgroundColor(m_valuesTableView, Qt::transparent);
    m_valuesTableView->setContentInset(QMarginsF(0, -1, 0, 0));
    if (m_isMultiselect) {
        m_valuesTableView->setAllowsMultipleSelection(true);
        m_multiselectHeaderView->show();
        m_valuesTableView->setTableHeaderView(m_multiselectHeaderView);
        m_multiselectHeaderView->onDoneButtonTapped = [this] { reportSelectedValues(); };
        // Brings the button in line with the selection from the start: with no row selected it is
        // disabled before the first tap.
        updateDoneButton();
    }
    // The order matters: the rows are reloaded and laid out first, so that the content height is
    // current when updateGeometry() makes the parent layout ask for the size.
    m_valuesTableView->reloadData();
    m_valuesTableView->layoutIfNeeded();
    updateGeometry();
}

QSize ListInputControllerView::intrinsicContentSize() const
{
    qreal content = m_valuesTableView ? m_valuesTableView->contentSize().height() : 0;
    if (!m_valuesTableView) {
        content = (m_isMultiselect ? kit::ListInput::estimatedHeaderHeight : 0)
                  + kit::ListInput::rowHeight * qreal(m_values.size());
    }
    // Example with the header's figures: a content height of 200 asks for 218. In a chat table 600
    // high the cap is 300 and 218 stands; in one 400 high the cap is 200 and wins, so the rows
    // have to scroll.
    const qreal cap = capReferenceView()->height() * kit::ListInput::heightCapFactor;
    return QSize(width(), int(std::min(content + kit::ListInput::addedHeight, cap)));
}

const QWidget *ListInputControllerView::capReferenceView() const
{
    // The chat table model configures and first measures the answer area before it is in the
    // table, made with the table's size: then the area is the topmost view. Once it is the
    // table's footer it is measured again when it asks for a layout, and the topmost view is
    // the window; the table it stands in keeps the cap where the first measure put it.
    const QWidget *view = this;
    // Starts at the parent, so the control's own values table, which is a child, is never taken.
    // The nearest enclosing table wins, and a control without a parent measures against itself.
    while (view->parentWidget()) {
        view = view->parentWidget();
        if (qobject_cast<const platform::TableView *>(view))
            return view;
    }
    return view;
}

int ListInputControllerView::tableViewNumberOfRowsInSection(platform::TableView *, int)
{
    return int(m_values.size());
}

platform::TableViewCell *ListInputControllerView::tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                                                 const platform::IndexPath &indexPath)
{
    auto *cell = tableView->dequeueReusableCell<SVKFFCell>(indexPath);
    const int row = indexPath.row;
    // A row outside the entries gets an empty title instead of reading past the end of the vector.
    cell->setDataSource(std::make_shared<CellDataSource>(row >= 0 && row < int(m_values.size()) ? m_values[row].label
                                                                                              : QString()));
    return cell;
}

qreal ListInputControllerView::tableViewHeightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    return kit::ListInput::rowHeight;
}

qreal ListInputControllerView::tableViewHeightForHeaderInSection(platform::TableView *, int)
{
    return kit::ListInput::sectionHeaderHeight;
}

qreal ListInputControllerView::tableViewHeightForFooterInSection(platform::TableView *, int)
{
    return kit::ListInput::sectionFooterHeight;
}

void ListInputControllerView::tableViewDidSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    // In single choice the report reads the selection back from the table, so it relies on the
    // tapped row already counting as selected when this is called.
    if (m_isMultiselect)
        updateDoneButton();
    else
        reportSelectedValues();
}

void ListInputControllerView::tableViewDidDeselectRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    // Deselecting never reports an answer; in multiple choice it may disable the done button, when
    // the last selected row goes.
    if (m_isMultiselect)
        updateDoneButton();
}

void ListInputControllerView::updateDoneButton()
{
    m_multiselectHeaderView->doneButtonEnabled(!m_valuesTableView->indexPathsForSelectedRows().empty());
}

void ListInputControllerView::reportSelectedValues()
{
    QStringList chosen;
    for (const platform::IndexPath &indexPath : m_valuesTableView->indexPathsForSelectedRows()) {
        // The row number is the index into the entries. With the values a, b and c and rows 0 and
        // 2 selected, the answer holds a and c, in the order in which the table lists the rows.
        if (indexPath.row >= 0 && indexPath.row < int(m_values.size()))
            chosen.append(m_values[indexPath.row].value);
    }
    if (!delegate() || !m_action)
        return;
    reportSelection(m_action, chosen);
}

} // namespace ck
