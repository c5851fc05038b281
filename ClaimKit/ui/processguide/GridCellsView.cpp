/*
 * Turns a list of questions into a column of input cells and keeps both lists aligned by index.
 * The constructor stores one entry per question, a null one where makeCell() finds no fitting
 * kind, so an index into the questions is also an index into the cells. Whoever walks cells() has
 * to test for null. The layout makes this view the parent of the cells, which deletes them with
 * it.
 */
#include "ClaimKit/ui/processguide/GridCellsView.h"

#include "ClaimKit/core/Logger.h"
#include "ClaimKit/processguide/grid/GridCells.h"
#include "ClaimKit/ui/processguide/AddGridAnswerBooleanTableViewCell.h"
#include "ClaimKit/ui/processguide/AddGridAnswerDatePickerTableViewCell.h"
#include "ClaimKit/ui/processguide/AddGridAnswerDropDownPickerTableViewCell.h"
#include "ClaimKit/ui/processguide/AddGridAnswerMultiselectTableViewCell.h"
#include "ClaimKit/ui/processguide/GridQuestionTableViewCell.h"

#include <QVBoxLayout>

namespace ck {

GridCellsView::GridCellsView(std::vector<ProcessguideQuestion> questions, AddGridAnswerCellTypeDelegate *delegate,
                             QWidget *parent)
    : QWidget(parent), m_questions(std::move(questions))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t row = 0; row < m_questions.size(); ++row) {
        GridAnswerCell *cell = makeCell(m_questions[row]);
        // Stored before the null test, so an unsupported question still takes its place: for A, B,
        // C with no cell for B the entries are A's cell, null, C's cell, and rowOf() gives 2 for
        // C's.
        m_cells.push_back(cell);
        if (!cell)
            continue;
        cell->setObjectName(QStringLiteral("answerCell-") + m_questions[row].code);
        cell->setDelegate(delegate);
        layout->addWidget(cell);
    }
    // Takes up spare height, so the cells stay packed at the top.
    layout->addStretch();
}

GridAnswerCell *GridCellsView::makeCell(const ProcessguideQuestion &question)
{
    const std::optional<GridCells> kind = GridCellKinds::cellFor(question);
    if (!kind) {
        CK_LOG_DEBUG_IN("tableView(_:cellForRowAtIndexPath:)", rawValue(question.controlType) + QStringLiteral(" is not supported."));
        return nullptr;
    }
    GridAnswerCell *cell = nullptr;
    switch (*kind) {
    case GridCells::DropDown: cell = new AddGridAnswerDropDownPickerTableViewCell; break;
    case GridCells::DateDropDown: cell = new AddGridAnswerDatePickerTableViewCell; break;
    case GridCells::TextFieldCell: cell = new GridQuestionTableViewCell; break;
    case GridCells::BooleanCell: cell = new AddGridAnswerBooleanTableViewCell; break;
    case GridCells::MultiSelectCell: cell = new AddGridAnswerMultiselectTableViewCell; break;
    }
    cell->configure(question);
    return cell;
}

std::vector<AddGridAnswerCellType *> GridCellsView::cells() const
{
    return std::vector<AddGridAnswerCellType *>(m_cells.begin(), m_cells.end());
}

std::optional<std::size_t> GridCellsView::rowOf(const AddGridAnswerCellType &cell) const
{
    for (std::size_t row = 0; row < m_cells.size(); ++row) {
        // Compares identity, not content, so two cells with equal questions are told apart.
        if (m_cells[row] && static_cast<const AddGridAnswerCellType *>(m_cells[row]) == &cell)
            return row;
    }
    return std::nullopt;
}

} // namespace ck
