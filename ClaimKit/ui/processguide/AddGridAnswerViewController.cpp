/*
 * Runs the row form from loading to saving. The view's load builds one set of cells from
 * m_questions, fills them from m_editedRow and connects the multi-select ones; a row number then
 * stands for both a question and its cell, so the questions must be set before loading and stay
 * unchanged. Saving gathers the cells' answers, passes them to the delegate and goes back. Cells
 * report through the delegate methods, which find the row with rowOf, and a multi-select choice
 * leaves through showMultiSelect and returns through multiselectDidSave.
 */
#include "ClaimKit/ui/processguide/AddGridAnswerViewController.h"

#include "ClaimKit/processguide/grid/GridAnswerGathering.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "ClaimKit/ui/modal/MultiSelectViewController.h"
#include "ClaimKit/ui/processguide/AddGridAnswerMultiselectTableViewCell.h"
#include "ClaimKit/ui/processguide/GridAnswerCell.h"
#include "ClaimKit/ui/processguide/GridCellsView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ck {

AddGridAnswerViewController::AddGridAnswerViewController(QObject *parent) : platform::ViewController(parent)
{
    setTitle(QStringLiteral("Legg til rad"));
    // In the bar from the push on, before the view loads.
    auto *save = new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Save, [this] { saveButtonPressed(); }, this);
    save->setObjectName(QStringLiteral("saveButton"));
    navigationItem()->setRightBarButtonItem(save);
}

void AddGridAnswerViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("addGridAnswerView"));
    setBackgroundColor(root, SVKFFColor::offWhite());
    m_scrollArea = new QScrollArea(root);
    m_scrollArea->setObjectName(QStringLiteral("tableView"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cellsView = new GridCellsView(m_questions, this);
    m_cellsView->setObjectName(QStringLiteral("answerCells"));
    setBackgroundColor(m_cellsView, SVKFFColor::offWhite());
    m_scrollArea->setWidget(m_cellsView);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    for (std::size_t row = 0; row < m_questions.size(); ++row) {
        GridAnswerCell *cell = m_cellsView->cellAt(row);
        if (!cell)
            continue;
        // Matched by question code and not by position, because an edited row may lack some
        // columns: with questions A, B and C and answers for A and C, C still gets its own answer
        // and B keeps its starting state.
        const auto earlier = std::find_if(m_editedRow.begin(), m_editedRow.end(), [&](const ProccessguideChoice &choice) {
            return choice.questionCode == m_questions[row].code;
        });
        if (earlier != m_editedRow.end())
            cell->restore(earlier->answerValues);
        if (auto *multiselect = qobject_cast<AddGridAnswerMultiselectTableViewCell *>(cell)) {
            // The guarded pointer is tested at the tap, since showMultiSelect uses the cell
            // without a null check.
            connect(multiselect, &platform::ReusableView::tapped, this, [this, guarded = QPointer(multiselect)] {
                if (guarded)
                    showMultiSelect(guarded);
            });
        }
    }
}

void AddGridAnswerViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // nullopt stands for no current row, so each appearance starts again at the first cell.
    setNextCellToFirstResponder(std::nullopt);
}

void AddGridAnswerViewController::saveButtonPressed()
{
    // The button is in the bar before the view loads, so a press can come while there are no cells
    // to read.
    if (!m_cellsView)
        return;
    // Every row of the form is read and checked, seen or scrolled away: its cell is always there.
    const GridAnswerGathering::Gathered row = GridAnswerGathering::gather(m_questions, m_cellsView->cells(), 1);
    // One failing cell keeps the whole row back: the delegate hears nothing and the form stays
    // open for correction.
    if (!row.valid)
        return;
    // The delegate is held weakly and may be gone; the form then still goes back, without handing
    // the row over. The answers go out before the pop, so the receiver has them when the form
    // leaves.
    if (AddGridAnswerViewControllerDelegate *receiver = delegate())
        receiver->gaveAnswers(row.choices, row.labels);
    backButtonPressed();
}

void AddGridAnswerViewController::backButtonPressed()
{
    if (platform::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void AddGridAnswerViewController::endEditingTableViewHeight()
{
    // Tells Qt that the cells' size hint is out of date, so the scroll area can give them their
    // new height. This is the only step of the height protocol that acts here, as the start call
    // is empty.
    if (m_cellsView)
        m_cellsView->updateGeometry();
}

void AddGridAnswerViewController::scrollTo(AddGridAnswerCellType &cell)
{
    if (!m_cellsView || !m_scrollArea)
        return;
    // A cell that is not in this form has no row and is ignored. The row also leads from the cell
    // interface to the widget that the scroll area needs.
    if (const auto row = m_cellsView->rowOf(cell))
        m_scrollArea->ensureWidgetVisible(m_cellsView->cellAt(*row), 0, 0);
}

void AddGridAnswerViewController::didBeginEditing(AddGridAnswerCellType &cell)
{
    // Without cells there is no row, and the test below stops before it indexes m_questions. A
    // drop-down takes no typing, so text focus left in another cell is dropped.
    const auto row = m_cellsView ? m_cellsView->rowOf(cell) : std::nullopt;
    if (row && m_questions[*row].controlType == ProcessguideQuestionControlType::DropDown)
        closeKeyboard();
}

bool AddGridAnswerViewController::shouldReturn(AddGridAnswerCellType &cell)
{
    if (const auto row = m_cellsView ? m_cellsView->rowOf(cell) : std::nullopt)
        setNextCellToFirstResponder(*row);
    return false;
}

void AddGridAnswerViewController::didTapDropDownFieldInCell(AddGridAnswerCellType &cell)
{
    if (m_cellsView && m_cellsView->rowOf(cell))
        closeKeyboard();
}

void AddGridAnswerViewController::setNextCellToFirstResponder(std::optional<std::size_t> row)
{
    if (!m_cellsView)
        return;
    // After row 2 comes row 3, and without a row the first one, 0.
    const std::size_t next = row ? *row + 1 : 0;
    GridAnswerCell *current = row ? m_cellsView->cellAt(*row) : nullptr;
    if (row && !current)
        return;
    GridAnswerCell *nextCell = m_cellsView->cellAt(next);
    // Ends the chain after the last row: with three questions, row 2 leads to 3, where there is no
    // cell. The check must stay ahead of m_questions[next], which would otherwise be read past its
    // end.
    if (!nextCell)
        return;
    switch (m_questions[next].controlType) {
    case ProcessguideQuestionControlType::TextBox:
        nextCell->makeTextFieldToFirstResponder();
        break;
    case ProcessguideQuestionControlType::DropDown:
        // Text focus goes first, then the cell being left closes its list, then the next one
        // opens. On the first row there is no cell to leave.
        closeKeyboard();
        if (current)
            current->resignTextFieldFirstResponder();
        nextCell->makeTextFieldToFirstResponder();
        break;
    // Other kinds of question take no focus and are only scrolled into view.
    default:
        break;
    }
    if (m_scrollArea)
        m_scrollArea->ensureWidgetVisible(nextCell, 0, 0);
}

void AddGridAnswerViewController::showMultiSelect(AddGridAnswerMultiselectTableViewCell *cell)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    closeKeyboard();
    std::vector<MultiSelectAlternative> alternatives;
    for (const ProcessguideAnswer &alternative : cell->question().alternatives.value_or(std::vector<ProcessguideAnswer>{}))
        alternatives.push_back({alternative.value, alternative.label});
    // Remembers which cell the result belongs to, as multiselectDidSave receives only values and
    // labels. Set before the push, so it is in place when the screen reports back.
    m_selectedCell = cell;
    auto screen = std::make_unique<MultiSelectViewController>();
    screen->setTitle(cell->question().label);
    screen->setQuestion(std::move(alternatives));
    screen->setSelectedValues(cell->values());
    screen->setDelegate(this);
    navigation->pushViewController(std::move(screen), true);
}

void AddGridAnswerViewController::multiselectDidSave(const QStringList &values, const QStringList &readableValues)
{
    // The pointer turns null if the cell is deleted while the screen is open, and the result is
    // then dropped.
    if (!m_selectedCell)
        return;
    // The cell stores values and labels apart, so both are set. The new text can need another
    // height, hence the update that follows.
    m_selectedCell->setValues(values);
    m_selectedCell->setReadableValues(readableValues);
    endEditingTableViewHeight();
}

void AddGridAnswerViewController::closeKeyboard()
{
    QWidget *focused = QApplication::focusWidget();
    // Clears focus only inside this form, leaving a focused widget elsewhere in the application
    // alone. viewIfLoaded is tested because there may be no view yet.
    if (focused && viewIfLoaded() && viewIfLoaded()->isAncestorOf(focused))
        focused->clearFocus();
}

} // namespace ck
