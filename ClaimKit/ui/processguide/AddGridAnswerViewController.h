#pragma once

#include "ClaimKit/processguide/document/ProccessguideChoice.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/grid/AddGridAnswerCellTypeDelegate.h"
#include "ClaimKit/ui/modal/MultiSelectViewControllerDelegate.h"
#include "ClaimKit/ui/processguide/AddGridAnswerViewControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <optional>
#include <vector>

class QScrollArea;

namespace ck {

class AddGridAnswerMultiselectTableViewCell;
class GridCellsView;

// The form in which the customer enters one row of a grid: one answer cell per column question.
// Save ("Lagre") checks every cell in one pass, marks the failing ones and, when all pass, hands
// the row to the grid screen and goes back; the back button leaves without handing anything. A
// multi-select column opens the multi-select screen. Pushed by the grid screen, which sets the
// questions, an earlier row to edit and itself as delegate before the view loads. Main thread only.
class AddGridAnswerViewController : public platform::ViewController,
                                    public AddGridAnswerCellTypeDelegate,
                                    public MultiSelectViewControllerDelegate {
    Q_OBJECT
public:
    explicit AddGridAnswerViewController(QObject *parent = nullptr);

    AddGridAnswerViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(AddGridAnswerViewControllerDelegate *delegate) { m_delegate = delegate; }
    const std::vector<ProcessguideQuestion> &questions() const { return m_questions; }
    void setQuestions(std::vector<ProcessguideQuestion> questions) { m_questions = std::move(questions); }
    // The answers of a row being edited, shown in the cells when the view loads.
    void setEditedRow(std::vector<ProccessguideChoice> choices) { m_editedRow = std::move(choices); }

    GridCellsView *cellsView() const { return m_cellsView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void saveButtonPressed();
    void backButtonPressed();

    // AddGridAnswerCellTypeDelegate
    void startEditingTableViewHeight() override {}
    void endEditingTableViewHeight() override;
    void scrollTo(AddGridAnswerCellType &cell) override;
    void didBeginEditing(AddGridAnswerCellType &cell) override;
    void didEndEditing(AddGridAnswerCellType &) override {}
    bool shouldReturn(AddGridAnswerCellType &cell) override;
    void didTapDropDownFieldInCell(AddGridAnswerCellType &cell) override;

    // MultiSelectViewControllerDelegate
    void multiselectDidSave(const QStringList &values, const QStringList &readableValues) override;

private:
    // Moves the focus to the row after `row` (none: the first row) and scrolls it into view.
    void setNextCellToFirstResponder(std::optional<std::size_t> row);
    void showMultiSelect(AddGridAnswerMultiselectTableViewCell *cell);
    void closeKeyboard();

    platform::WeakTarget::Ref<AddGridAnswerViewControllerDelegate> m_delegate;
    std::vector<ProcessguideQuestion> m_questions;
    std::vector<ProccessguideChoice> m_editedRow;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<GridCellsView> m_cellsView;
    // The multi-select cell whose screen is open.
    QPointer<AddGridAnswerMultiselectTableViewCell> m_selectedCell;
};

} // namespace ck
