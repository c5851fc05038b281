/*
 * Lists a question's alternatives in a table that allows several selected rows, and hands the
 * chosen ones to the delegate on save. The controller is the table's data source and delegate. A
 * row number is the alternative's index in m_question, and filling the cells, restoring earlier
 * choices and collecting the result all rely on that. The question and the earlier choices should
 * be in place before the view loads, as viewDidLoad() fills the table and restores the selection.
 */
#include "ClaimKit/ui/modal/MultiSelectViewController.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QVBoxLayout>

#include <algorithm>

namespace ck {

namespace {

// Holds its own copy of the label, so a cell that keeps it does not depend on m_question.
struct CellDataSource final : SVKFFCellDataSource {
    explicit CellDataSource(QString title) : title(std::move(title)) {}
    QString titleText() const override { return title; }
    std::optional<QString> subtitleText() const override { return QString(); }
    std::optional<QString> valueText() const override { return QString(); }
    QString title;
};

} // namespace

MultiSelectViewController::MultiSelectViewController(QObject *parent) : platform::ViewController(parent)
{
    // In the bar from the push on, before the view loads.
    navigationItem()->setRightBarButtonItem(
        new platform::BarButtonItem(QStringLiteral("Lagre"), [this] { saveButtonPressed(); }, this));
}

void MultiSelectViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    m_tableView = new platform::TableView(root);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setAllowsMultipleSelection(true);
    m_tableView->setRowHeight(kit::ListInput::rowHeight);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    // The order matters: the data source and the cell type have to be known before the reload, and
    // earlier choices can be selected only once the table has its rows.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->registerCell<SVKFFCell>();
    m_tableView->reloadData();
    selectPreviouslySelectedValues();
    // A screen pushed on top shows a back button without text.
    navigationItem()->setBackButtonTitle(QString());
}

void MultiSelectViewController::selectPreviouslySelectedValues()
{
    if (!hasAlternatives())
        return;
    // Choices are remembered as codes and turned back into rows here: if the question lists A, B,
    // C, a remembered C selects row 2. A code the question does not have is skipped, so the next
    // save no longer contains it.
    for (const QString &code : std::as_const(m_selectedValues)) {
        const auto found = std::find_if(m_question->begin(), m_question->end(),
                                        [&code](const MultiSelectAlternative &alternative) { return alternative.code == code; });
        if (found == m_question->end())
            continue;
        const int row = int(std::distance(m_question->begin(), found));
        m_tableView->selectRow(platform::IndexPath::forRow(row), false, platform::TableView::ScrollPosition::Bottom);
    }
}

int MultiSelectViewController::numberOfSectionsInTableView(platform::TableView *)
{
    return 1;
}

int MultiSelectViewController::tableViewNumberOfRowsInSection(platform::TableView *, int)
{
    // hasAlternatives() is asked before m_question is dereferenced, here as in the other methods;
    // without alternatives the table is simply empty.
    return hasAlternatives() ? int(m_question->size()) : 0;
}

platform::TableViewCell *MultiSelectViewController::tableViewCellForRowAtIndexPath(platform::TableView *tableView,
                                                                                   const platform::IndexPath &indexPath)
{
    if (!hasAlternatives() || indexPath.row < 0 || indexPath.row >= int(m_question->size()))
        return new platform::TableViewCell;
    auto *cell = tableView->dequeueReusableCell<SVKFFCell>(indexPath);
    cell->setDataSource(std::make_shared<CellDataSource>((*m_question)[indexPath.row].label));
    return cell;
}

void MultiSelectViewController::saveButtonPressed()
{
    // The two lists grow in step, so the same index in both means the same alternative, in the
    // order the table reports its selected rows. A row outside the question is left out of both.
    QStringList codes;
    QStringList labels;
    if (hasAlternatives() && m_tableView) {
        for (const platform::IndexPath &indexPath : m_tableView->indexPathsForSelectedRows()) {
            if (indexPath.row < 0 || indexPath.row >= int(m_question->size()))
                continue;
            codes.append((*m_question)[indexPath.row].code);
            labels.append((*m_question)[indexPath.row].label);
        }
    }
    // The delegate is told even when nothing is selected, with two empty lists, and before the pop
    // begins. Without a delegate the screen still closes.
    if (MultiSelectViewControllerDelegate *receiver = delegate())
        receiver->multiselectDidSave(codes, labels);
    if (platform::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

} // namespace ck
