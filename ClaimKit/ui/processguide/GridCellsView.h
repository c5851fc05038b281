#pragma once

#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/grid/AddGridAnswerCellType.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace ck {

class GridAnswerCell;

// The answer cells of a list of questions, one below the other in the questions' order: the row
// form's columns and the calculator grid's header questions. Every cell lives as long as the
// view, scrolled into sight or not, so every answer is there to read and check when the row or
// the grid is saved. A question no cell can answer gets none (and a debug line). Main thread only.
class GridCellsView : public QWidget {
    Q_OBJECT
public:
    // The cells report to `delegate`, which owns this view (directly or through its screen).
    GridCellsView(std::vector<ProcessguideQuestion> questions, AddGridAnswerCellTypeDelegate *delegate,
                  QWidget *parent = nullptr);

    // A new configured cell for the question; none for the control types a row cannot answer.
    static GridAnswerCell *makeCell(const ProcessguideQuestion &question);

    const std::vector<ProcessguideQuestion> &questions() const { return m_questions; }
    // `cells()[i]` answers questions()[i]; null where no cell can.
    std::vector<AddGridAnswerCellType *> cells() const;
    GridAnswerCell *cellAt(std::size_t row) const { return row < m_cells.size() ? m_cells[row] : nullptr; }
    std::optional<std::size_t> rowOf(const AddGridAnswerCellType &cell) const;

private:
    std::vector<ProcessguideQuestion> m_questions;
    std::vector<GridAnswerCell *> m_cells;
};

} // namespace ck
