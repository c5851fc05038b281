#pragma once

#include "ClaimKit/processguide/grid/AddGridAnswerCellTypeDelegate.h"
#include "ClaimKit/processguide/grid/GridModel.h"
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "ClaimKit/ui/processguide/AddGridAnswerViewControllerDelegate.h"
#include "ClaimKit/ui/processguide/GridCellsView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>
#include <optional>


namespace platform {
class TableView;
}

namespace ck {

class GridDataSource;

// The modal screen on which the customer answers a grid question: the question, the calculator's
// header questions (a calculator grid), one line per entered row, and the add and done buttons.
// Add ("Legg til rad") pushes the row form; a tap on a row opens it again for editing and its
// remove control takes it out; done records the rows (every answer of every row in the current
// report, or the calculator's result) and hands the event back to the chat; cancel ("Avbryt")
// records nothing. The initial scene of the storyboard "Grid", inside a navigation controller.
// Main thread only.
class IncidentReporter;

class GridViewController : public platform::ViewController,
                           public ModalEventViewControllerType,
                           public AddGridAnswerViewControllerDelegate,
                           public AddGridAnswerCellTypeDelegate,
                           public platform::TableViewDelegate {
    Q_OBJECT
public:
    // The segue from the grid to the row form.
    static QString segueIdentifier() { return QStringLiteral("addAnswer"); }

    explicit GridViewController(IncidentReporter &reporter, QObject *parent = nullptr);
    ~GridViewController() override;

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;

    const GridModel &model() const { return m_model; }
    SVKFFModuleLabel *questionLabel() const { return m_questionLabel; }
    platform::TableView *tableView() const { return m_tableView; }
    SVKFFPrimaryButton *addButton() const { return m_addButton; }
    SVKFFPrimaryButton *doneButton() const { return m_doneButton; }
    GridCellsView *headerCells() const { return m_headerCells; }

    void viewDidLoad() override;

    void addElementButtonPressed();
    void doneButtonPressed();
    void dismissButtonPressed();
    // Opens the row form on an entered row; saving it replaces the row.
    void editRow(std::size_t row);
    void removeRow(std::size_t row);

    // AddGridAnswerViewControllerDelegate
    void gaveAnswers(const std::vector<ProccessguideChoice> &choices, const QStringList &labels) override;

    // The header cells' host.
    void startEditingTableViewHeight() override {}
    void endEditingTableViewHeight() override;
    void scrollTo(AddGridAnswerCellType &) override {}
    void didBeginEditing(AddGridAnswerCellType &) override {}
    void didEndEditing(AddGridAnswerCellType &) override {}
    bool shouldReturn(AddGridAnswerCellType &cell) override;
    void didTapDropDownFieldInCell(AddGridAnswerCellType &) override {}

    // platform::TableViewDelegate
    void tableViewDidSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void configureAppearence();
    void pushRowForm(std::optional<std::size_t> editedRow);
    void refresh();
    void showMessage(const QString &message);
    void fitQuestionLabel();

    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    GridModel m_model;
    std::unique_ptr<GridDataSource> m_dataSource;
    // The row the open row form edits; none while it adds one.
    std::optional<std::size_t> m_editedRow;
    QPointer<SVKFFModuleLabel> m_questionLabel;
    QPointer<platform::TableView> m_tableView;
    QPointer<GridCellsView> m_headerCells;
    QPointer<platform::Label> m_messageLabel;
    QPointer<SVKFFPrimaryButton> m_addButton;
    QPointer<SVKFFPrimaryButton> m_doneButton;
    bool m_closing = false;
};

} // namespace ck
