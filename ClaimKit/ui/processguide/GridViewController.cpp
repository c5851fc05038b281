/*
 * Runs the grid screen around one GridModel. inject() has to come before the view loads, since the
 * header cells and the question text are read from the model only then. Row changes go to the
 * model first and reach the widgets through refresh(). Adding and editing share one path,
 * pushRowForm() out and gaveAnswers() back, and m_editedRow tells them apart. Done and cancel
 * close the screen and report the end to the delegate; once m_closing is set, further presses of
 * either do nothing.
 */
#include "ClaimKit/ui/processguide/GridViewController.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "ClaimKit/ui/processguide/AddGridAnswerViewController.h"
#include "ClaimKit/ui/processguide/GridCellsView.h"
#include "ClaimKit/ui/processguide/GridDataSource.h"
#include "ClaimKit/ui/processguide/GridTableViewCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QVBoxLayout>

namespace ck {

GridViewController::GridViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter)
{
    // In the bar before the view loads: the screen is presented inside its navigation controller.
    auto *cancel = new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Cancel, [this] { dismissButtonPressed(); }, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    navigationItem()->setLeftBarButtonItem(cancel);
}

// Members are destroyed after this body, so m_dataSource is still alive while the view and its
// table are deleted.
GridViewController::~GridViewController()
{
    // The table goes before the data source it reads.
    delete viewIfLoaded();
}

void GridViewController::inject(const ChatEventPtr &event)
{
    // Passes on a clone, so the model does not share the caller's event object; a null event stays
    // null.
    m_model.inject(event ? event->clone() : nullptr);
}

void GridViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("gridView"));
    setBackgroundColor(root, SVKFFColor::offWhite());

    m_questionLabel = new SVKFFModuleLabel(root);
    m_questionLabel->setObjectName(QStringLiteral("questionLabel"));
    m_questionLabel->setFont(SVKFFFont::Regular.font(kit::Grid::rowTextSize));
    // Without the filter the label would keep its first height when a new width wraps the text
    // differently.
    m_questionLabel->installEventFilter(this);
    m_headerCells = new GridCellsView(m_model.headerQuestions(), this, root);
    m_headerCells->setObjectName(QStringLiteral("headerCells"));
    // The header questions take the height they need; the rows scroll in what is left.
    m_headerCells->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A hidden widget gets no layout spacing, so a grid without header questions shows no gap
    // here.
    m_headerCells->setVisible(!m_model.headerQuestions().empty());

    m_tableView = new platform::TableView(root);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setRowHeight(platform::TableView::automaticDimension);
    m_tableView->setEstimatedRowHeight(kit::Grid::estimatedRowHeight);
    m_tableView->registerClass(GridTableViewCell::reuseIdentifier(), [] { return new GridTableViewCell; });
    m_dataSource = std::make_unique<GridDataSource>(m_model, [this](std::size_t row) { removeRow(row); });
    m_tableView->setDataSource(m_dataSource.get());
    m_tableView->setDelegate(this);

    m_messageLabel = makeKitLabel(root, SVKFFFont::Regular.font(kit::Grid::errorSize), SVKFFColor::alertRed(),
                                  QStringLiteral("messageLabel"));
    m_messageLabel->hide();

    m_addButton = new SVKFFPrimaryButton(QStringLiteral("Legg til rad"), root);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { addElementButtonPressed(); });
    m_doneButton = new SVKFFPrimaryButton(QStringLiteral("Ferdig"), root);
    m_doneButton->setObjectName(QStringLiteral("doneButton"));
    connect(m_doneButton, &QAbstractButton::clicked, this, [this] { doneButtonPressed(); });

    auto *layout = new QVBoxLayout(root);
    const int margin = int(kit::ModalScreen::margin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(int(kit::ModalScreen::spacing));
    layout->addWidget(m_questionLabel);
    layout->addWidget(m_headerCells);
    // The only widget with a stretch factor, so the table takes the height the others leave.
    layout->addWidget(m_tableView, 1);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_addButton);
    layout->addWidget(m_doneButton);
    configureAppearence();
}

bool GridViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The module label draws its text inside insets that its own size leaves out: the screen
    // gives it the height of its wrapped text and the insets at the width it has.
    // The label is told apart by its class first: a label that is being destroyed is no longer one,
    // and the guarded pointer's own cast would read it as one.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
        && qobject_cast<SVKFFModuleLabel *>(watched) && watched == m_questionLabel.data())
        fitQuestionLabel();
    return platform::ViewController::eventFilter(watched, event);
}

void GridViewController::fitQuestionLabel()
{
    if (!m_questionLabel)
        return;
    const QMarginsF insets = kit::ModuleLabel::textInsets;
    // At least 1, so a label narrower than its insets still gives a width to wrap at: a width of
    // 10 with insets of 16 on each side would give -22, which becomes 1.
    const int textWidth = std::max(1, int(m_questionLabel->width() - insets.left() - insets.right()));
    // The height of 0 does not cut the text off: the returned rectangle grows to hold the wrapped
    // lines.
    const QRect text = QFontMetrics(m_questionLabel->font())
                           .boundingRect(QRect(0, 0, textWidth, 0), int(Qt::TextWordWrap), m_questionLabel->text());
    const int height = text.height() + int(insets.top() + insets.bottom());
    // Setting a height resizes the label, and the event filter then calls this again; the second
    // pass finds the same height and stops.
    if (m_questionLabel->height() != height)
        m_questionLabel->setFixedHeight(height);
}

void GridViewController::configureAppearence()
{
    m_questionLabel->setText(m_model.questionText());
    fitQuestionLabel();
    // The row form shows a back control without a title.
    navigationItem()->setBackButtonTitle(QString());
    refresh();
}

void GridViewController::refresh()
{
    // Rows may change before the widgets exist; viewDidLoad() ends in a refresh that catches up.
    if (!isViewLoaded())
        return;
    m_doneButton->setEnabled(m_model.isDoneEnabled());
    m_addButton->setEnabled(m_model.canAddRow());
    // With room for another row this hides whatever message is showing, so a caller with its own
    // message has to show it after refresh().
    if (!m_model.canAddRow())
        showMessage(GridModel::fullMessage());
    else
        m_messageLabel->hide();
    m_tableView->reloadData();
}

void GridViewController::showMessage(const QString &message)
{
    m_messageLabel->setText(message);
    m_messageLabel->show();
}

void GridViewController::addElementButtonPressed()
{
    // Tested here as well as by the disabled button, since the method is public and can be called
    // without a click.
    if (!m_model.canAddRow()) {
        showMessage(GridModel::fullMessage());
        return;
    }
    pushRowForm(std::nullopt);
}

void GridViewController::editRow(std::size_t row)
{
    // Ignores an index past the end, which lets pushRowForm() read the row without a test of its
    // own.
    if (row < m_model.rows().size())
        pushRowForm(row);
}

void GridViewController::pushRowForm(std::optional<std::size_t> editedRow)
{
    platform::NavigationController *navigation = navigationController();
    // Only the topmost screen pushes, so a second tap cannot stack another form or overwrite
    // m_editedRow while a form is open.
    if (!navigation || navigation->topViewController() != this)
        return;
    // Written on every push, with none for a new row, so the index of an edit that was given up is
    // not taken for the next form's.
    m_editedRow = editedRow;
    auto form = std::make_unique<AddGridAnswerViewController>();
    form->setObjectName(segueIdentifier());
    form->setQuestions(m_model.questions());
    if (editedRow) {
        form->setTitle(QStringLiteral("Endre rad"));
        form->setEditedRow(m_model.rows()[*editedRow].choices);
    }
    form->setDelegate(this);
    // Comes last, as the form is moved away here and the local pointer is empty afterwards.
    navigation->pushViewController(std::move(form), true);
}

void GridViewController::removeRow(std::size_t row)
{
    m_model.removeRow(row);
    // Has to follow the removal, as the remove actions on screen still hold the indices from
    // before it.
    refresh();
}

void GridViewController::gaveAnswers(const std::vector<ProccessguideChoice> &choices, const QStringList &labels)
{
    // Reads and clears in one step, so later answers count as a new row unless pushRowForm() names
    // an edited one.
    const std::optional<std::size_t> edited = std::exchange(m_editedRow, std::nullopt);
    if (edited && m_model.gridType()) {
        m_model.replaceRow(*edited, choices, labels);
    } else if (const auto refused = m_model.gaveAnswers(choices, labels)) {
        // Goes before the message: with room for another row, a refresh afterwards would hide the
        // refusal at once.
        refresh();
        showMessage(*refused);
        return;
    }
    refresh();
}

void GridViewController::doneButtonPressed()
{
    // A second press while the screen is closing would record the answers again and report twice.
    if (m_closing)
        return;
    // The header cells are null until the view has loaded; the model then gets an empty list.
    const GridModel::Done done = m_model.done(m_reporter,
                                              m_headerCells ? m_headerCells->cells() : std::vector<AddGridAnswerCellType *>{});
    // Held in a local, so the closure below has its own pointer and need not ask the model after
    // the screen has closed.
    const ChatEventPtr event = m_model.event();
    switch (done.outcome) {
    // m_closing stays false here, so the customer can go on and press either button again.
    case GridModel::Outcome::StaysOpen:
        return;
    case GridModel::Outcome::Failed:
        // The chat closes the screen and shows its error; without a chat the screen closes alone.
        m_closing = true;
        // The error is read without a test, so the model has to supply one with Failed.
        if (ModalEventViewControllerTypeDelegate *receiver = delegate())
            receiver->modalEventFailed(*this, event, *done.error);
        else
            dismiss(true);
        return;
    case GridModel::Outcome::Completed:
        m_closing = true;
        // The chat goes on once the screen has gone, so that its next step may present a screen.
        dismiss(true, [self = QPointer<GridViewController>(this), event] {
            // The guarded pointer is null if the screen was destroyed before the dismissal ended,
            // and then nothing is reported.
            if (self && self->delegate())
                self->delegate()->modalEventCompleted(*self, event);
        });
        return;
    }
}

void GridViewController::dismissButtonPressed()
{
    if (m_closing)
        return;
    m_closing = true;
    // Calls neither the model nor the reporter, and tells the delegate only once the screen has
    // gone.
    dismiss(true, [self = QPointer<GridViewController>(this)] {
        if (self && self->delegate())
            self->delegate()->modalEventCanceled(*self);
    });
}

void GridViewController::endEditingTableViewHeight()
{
    // Makes the layout ask for the size hint again; with the fixed vertical policy that hint is
    // the height the header cells get.
    if (m_headerCells)
        m_headerCells->updateGeometry();
}

bool GridViewController::shouldReturn(AddGridAnswerCellType &)
{
    // The keyboard closes; the focus does not move on to another header question.
    QWidget *focused = QApplication::focusWidget();
    // Only focus inside this screen's view is cleared; a focused widget elsewhere keeps it.
    if (focused && viewIfLoaded() && viewIfLoaded()->isAncestorOf(focused))
        focused->clearFocus();
    return false;
}

void GridViewController::tableViewDidSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath)
{
    tableView->deselectRow(indexPath, false);
    // Tested before the cast, which would turn -1 into a huge index; editRow() checks the upper
    // end.
    if (indexPath.row >= 0)
        editRow(std::size_t(indexPath.row));
}

} // namespace ck
