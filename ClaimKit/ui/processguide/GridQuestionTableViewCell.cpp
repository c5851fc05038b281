/*
 * Wraps a kit text field as an answer cell and relays its editing events to the host. configure()
 * sets the mode, validator and keyboard and empties the field, so restore() has to come after it.
 * While the user types, the field reports to textFieldValidationChanged(), which stores the
 * verdict in the field's inputValidated flag, the one isValidated() reads. Typed and restored text
 * both pass through judged(), so the same answer gets the same verdict either way.
 */
#include "ClaimKit/ui/processguide/GridQuestionTableViewCell.h"

#include "ClaimKit/processguide/document/ProcessguideValidator.h"
#include "ClaimKit/processguide/document/WholeNumberAnswerCheck.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ck {

GridQuestionTableViewCell::GridQuestionTableViewCell(QWidget *parent) : GridAnswerCell(parent)
{
    m_textField = new SVKFFTextField(this);
    m_textField->setObjectName(QStringLiteral("textField"));
    m_textField->setDelegate(this);
    m_textField->setTextFieldInputAttributes(AutocapitalizationType::Sentences, AutocorrectionType::Default,
                                             SpellCheckingType::Default);
    if (platform::Label *errorLine = m_textField->inputLabel())
        errorLine->setTextColor(SVKFFColor::alertRed());
    contentLayout()->addWidget(m_textField);
    // Only the list state reacts, as its field is disabled and takes no typing. Before configure()
    // m_state is empty, and an empty optional never equals a value, so a tap then does nothing.
    connect(this, &platform::ReusableView::tapped, this, [this] {
        if (m_state == State::InputList)
            tappedDropDown();
    });
}

GridQuestionTableViewCell::State GridQuestionTableViewCell::stateFor(const ProcessguideQuestion &question)
{
    return question.controlType == ProcessguideQuestionControlType::DropDown ? State::InputList : State::TextField;
}

void GridQuestionTableViewCell::configure(const ProcessguideQuestion &question)
{
    GridAnswerCell::configure(question);
    m_state = stateFor(question);
    // Without the reset a question that has no validators would be judged by the one left from the
    // previous question.
    if (question.validators && !question.validators->empty())
        m_textField->inputValidator = std::make_shared<ProcessguideValidator>(question.validators->front());
    else
        m_textField->inputValidator.reset();
    m_textField->setTextFieldKeyboardAttributes(keyboardType(question.dataType), KeyboardAppearance::Default,
                                                ReturnKeyType::Next);
    m_textField->setPlaceholder(*m_state == State::InputList ? QStringLiteral("Velg fra listen") : question.helpText);
    m_textField->setEnabled(*m_state == State::TextField);
    // A cell configured for another question starts empty.
    m_textField->setText(QString());
    // Also false for a question without a validator, so the flag has to be read together with
    // hasValidator().
    m_textField->inputValidated = false;
    hideError();
}

void GridQuestionTableViewCell::restore(const QStringList &values)
{
    // value(0) gives an empty string for an empty list, so a question left unanswered restores to
    // an empty field.
    const QString text = values.value(0);
    m_textField->setText(text);
    // Judged here directly, so that the flag fits the restored text without waiting for a
    // keystroke.
    if (m_textField->inputValidator)
        m_textField->inputValidated = judged(*m_textField->inputValidator, m_textField->inputValidator->validate(text), text);
}

QStringList GridQuestionTableViewCell::getValues() const
{
    const QString text = m_textField->text();
    // An empty field gives an empty list, not a list with one empty string, so no answer can be
    // told from an answer.
    return text.isEmpty() ? QStringList() : QStringList{text};
}

QString GridQuestionTableViewCell::getReadableValue() const
{
    return m_textField->text();
}

void GridQuestionTableViewCell::showError(const QString &message)
{
    m_textField->setInputLabelText(message);
}

void GridQuestionTableViewCell::hideError()
{
    m_textField->setInputLabelText(QString());
}

bool GridQuestionTableViewCell::isValidated() const
{
    return m_textField->inputValidated;
}

bool GridQuestionTableViewCell::hasValidator() const
{
    return m_textField->inputValidator != nullptr;
}

void GridQuestionTableViewCell::makeTextFieldToFirstResponder()
{
    m_textField->becomeFirstResponder();
}

void GridQuestionTableViewCell::resignTextFieldFirstResponder()
{
    m_textField->resignFirstResponder();
}

void GridQuestionTableViewCell::tappedDropDown()
{
    if (AddGridAnswerCellTypeDelegate *host = delegate())
        host->didTapDropDownFieldInCell(*this);
}

void GridQuestionTableViewCell::textFieldDidBeginEditing(SVKFFTextField &)
{
    if (AddGridAnswerCellTypeDelegate *host = delegate())
        host->didBeginEditing(*this);
}

void GridQuestionTableViewCell::textFieldDidEndEditing(SVKFFTextField &)
{
    if (AddGridAnswerCellTypeDelegate *host = delegate())
        host->didEndEditing(*this);
}

bool GridQuestionTableViewCell::textFieldShouldReturn(SVKFFTextField &)
{
    AddGridAnswerCellTypeDelegate *host = delegate();
    return host ? host->shouldReturn(*this) : false;
}

void GridQuestionTableViewCell::textFieldValidationChanged(SVKFFTextField &field, bool valid, const QString &input,
                                                           const StringValidateable &validator)
{
    // A verdict from another class of validator leaves the flag as it was.
    if (!dynamic_cast<const ProcessguideValidator *>(&validator))
        return;
    field.inputValidated = judged(validator, valid, input);
}

bool GridQuestionTableViewCell::judged(const StringValidateable &validator, bool valid, const QString &input)
{
    // A validator of another class has no data type to ask for, so its own verdict stands, as it
    // does for types other than Integer.
    const auto *checked = dynamic_cast<const ProcessguideValidator *>(&validator);
    if (!checked || checked->dataType() != DataType::Integer)
        return valid; // text, decimal and date answers: the validator's check alone
    return checkWholeNumberAnswer(*checked, input, valid, QStringLiteral("textField(_:validationChanged:input:validator:)"));
}

} // namespace ck
