/*
 * Offers the alternatives as a list whose row number is the index into both m_values and
 * m_readableValues. A choice consists of a current row and a filled text field, and getValues asks
 * for both. Moves in the list arrive through currentRowChanged and didSelect; where the code sets
 * the row itself it blocks that signal and writes the field by hand. configure resets everything,
 * so restore comes after it, and the host is told around each height change made by a tap or a
 * focus move.
 */
#include "ClaimKit/ui/processguide/AddGridAnswerDropDownPickerTableViewCell.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/processguide/ReadOnlyField.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace ck {

AddGridAnswerDropDownPickerTableViewCell::AddGridAnswerDropDownPickerTableViewCell(QWidget *parent) : GridAnswerCell(parent)
{
    m_textField = new SVKFFTextField(this);
    m_textField->setObjectName(QStringLiteral("textField"));
    m_textField->setPlaceholder(QStringLiteral("Velg fra listen"));
    makeReadOnlyField(m_textField);
    m_picker = new QListWidget(this);
    m_picker->setObjectName(QStringLiteral("picker"));
    m_picker->setFont(SVKFFFont::Regular.font(kit::Grid::rowTextSize));
    m_picker->setFixedHeight(int(kit::Grid::pickerHeight));
    m_picker->hide();
    contentLayout()->addWidget(m_textField);
    contentLayout()->addWidget(m_picker);
    // The list reports row -1 when it loses its current row; that is no choice and must not reach
    // the field.
    connect(m_picker, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            didSelect(row);
    });
    // A tap on the field (which takes no input itself) reaches the cell.
    connect(this, &platform::ReusableView::tapped, this, &AddGridAnswerDropDownPickerTableViewCell::togglePickerVisible);
}

bool AddGridAnswerDropDownPickerTableViewCell::isPickerOpen() const
{
    return !m_picker->isHidden();
}

void AddGridAnswerDropDownPickerTableViewCell::configure(const ProcessguideQuestion &question)
{
    GridAnswerCell::configure(question);
    QStringList values;
    QStringList labels;
    // A question without alternatives gives two empty lists, and the cell then has no answer and
    // nothing to open.
    for (const ProcessguideAnswer &alternative : question.alternatives.value_or(std::vector<ProcessguideAnswer>{})) {
        values << alternative.value;
        labels << alternative.label;
    }
    configure(question.label, values, labels);
}

void AddGridAnswerDropDownPickerTableViewCell::configure(const QString &label, const QStringList &values,
                                                         const QStringList &readableValues)
{
    titleLabel()->setText(label);
    // Both lists are cut to the shorter one, so a row always has its value and its label.
    const qsizetype count = std::min(values.size(), readableValues.size());
    // With three values and two labels, count is 2 and the third value is dropped.
    m_values = values.mid(0, count);
    m_readableValues = readableValues.mid(0, count);
    // Holds until the method returns, so neither emptying the list nor choosing row 0 below calls
    // didSelect; the field gets its text only from the lines here.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    m_picker->addItems(m_readableValues);
    m_picker->hide();
    m_textField->setText(QString());
    hideError();
    // A tap does not open a list with a single alternative, so the choice is made here. Both row
    // and text are needed, because getValues returns nothing if either is missing.
    if (m_readableValues.size() == 1) {
        m_picker->setCurrentRow(0);
        m_textField->setText(m_readableValues.front());
    }
}

void AddGridAnswerDropDownPickerTableViewCell::restore(const QStringList &values)
{
    // indexOf gives -1 for a value that is no longer among the alternatives, and the cell then
    // keeps what configure set, including a single alternative already chosen. Of duplicate values
    // the first row wins.
    const qsizetype row = values.isEmpty() ? -1 : m_values.indexOf(values.front());
    if (row < 0)
        return;
    const QSignalBlocker quiet(m_picker);
    m_picker->setCurrentRow(int(row));
    m_textField->setText(m_readableValues.at(row));
}

void AddGridAnswerDropDownPickerTableViewCell::togglePickerVisible()
{
    // A list of one alternative is chosen already and never opens.
    if (m_values.size() < 2)
        return;
    // The height calls must enclose the change and go to one host, hence the single lookup. The
    // scroll waits until the end call has reported the new height.
    AddGridAnswerCellTypeDelegate *host = delegate();
    if (host)
        host->startEditingTableViewHeight();
    if (isPickerOpen())
        hidePicker();
    else
        showPicker();
    if (host) {
        host->endEditingTableViewHeight();
        host->scrollTo(*this);
    }
}

void AddGridAnswerDropDownPickerTableViewCell::showPicker()
{
    // makeTextFieldToFirstResponder gets here without the size check that a tap goes through. In
    // an empty list the current row would stay -1, and at() below needs a valid index.
    if (m_values.isEmpty())
        return;
    // The first opening chooses row 0, and with the field filled below this already counts as the
    // answer. A row chosen earlier is kept.
    if (m_picker->currentRow() < 0) {
        const QSignalBlocker quiet(m_picker);
        m_picker->setCurrentRow(0);
    }
    // The field shows the row the list opens on: the row whose value the cell answers with.
    m_textField->setText(m_readableValues.at(m_picker->currentRow()));
    m_picker->show();
}

void AddGridAnswerDropDownPickerTableViewCell::hidePicker()
{
    m_picker->hide();
}

void AddGridAnswerDropDownPickerTableViewCell::didSelect(int row)
{
    // The method is public and takes any row, so one outside the labels is ignored and the field
    // keeps its text.
    if (row >= 0 && row < m_readableValues.size())
        m_textField->setText(m_readableValues.at(row));
}

QStringList AddGridAnswerDropDownPickerTableViewCell::getValues() const
{
    // An empty field means unanswered, whatever row the list is on, and gives an empty list
    // instead of a list holding an empty string.
    const int row = m_picker->currentRow();
    if (m_textField->text().isEmpty() || row < 0 || row >= m_values.size())
        return {};
    return {m_values.at(row)};
}

QString AddGridAnswerDropDownPickerTableViewCell::getReadableValue() const
{
    return m_textField->text();
}

void AddGridAnswerDropDownPickerTableViewCell::showError(const QString &message)
{
    m_textField->setInputLabelText(message);
}

void AddGridAnswerDropDownPickerTableViewCell::hideError()
{
    m_textField->setInputLabelText(QString());
}

// Opens the list instead of focusing the field, which takes no typing. It does not scroll; the
// form does that itself after moving to the cell.
void AddGridAnswerDropDownPickerTableViewCell::makeTextFieldToFirstResponder()
{
    AddGridAnswerCellTypeDelegate *host = delegate();
    if (host)
        host->startEditingTableViewHeight();
    showPicker();
    if (host)
        host->endEditingTableViewHeight();
}

// Closes the list but leaves the row and the field's text alone, so the answer survives the move
// to the next cell.
void AddGridAnswerDropDownPickerTableViewCell::resignTextFieldFirstResponder()
{
    AddGridAnswerCellTypeDelegate *host = delegate();
    if (host)
        host->startEditingTableViewHeight();
    hidePicker();
    if (host)
        host->endEditingTableViewHeight();
}

} // namespace ck
