#include "ClaimKit/ui/input/TextInputControllerView.h"

#include "ClaimKit/processguide/document/ProcessguideValidator.h"
#include "ClaimKit/processguide/document/TypedDate.h"
#include "ClaimKit/processguide/document/WholeNumberAnswerCheck.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/kit/UiClock.h"

#include <QVBoxLayout>

namespace ck {

namespace {

// The answer leaves after the keyboard has gone down.
constexpr double reportDelay = 0.7;

} // namespace

TextInputControllerView::TextInputControllerView(QWidget *parent) : ChatInputControllerView(parent)
{
    m_textFieldsContainer = new QWidget(this);
    m_textFieldsContainer->setObjectName(QStringLiteral("textFieldsContainer"));
    m_stack = new QVBoxLayout(m_textFieldsContainer);
    m_stack->setContentsMargins(int(kit::TextInput::sideMargin), int(kit::TextInput::topMargin),
                                int(kit::TextInput::sideMargin), int(kit::TextInput::bottomMargin));
    m_stack->setSpacing(int(kit::TextInput::rowSpacing));
    m_stack->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textFieldsContainer);
}

void TextInputControllerView::configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &)
{
    removeActionButtons();
    for (const ChatEventActionPtr &action : actions) {
        auto textAction = std::dynamic_pointer_cast<TextInputActionType>(action);
        if (!textAction)
            continue;
        auto *field = new SVKFFTextField(m_textFieldsContainer);
        field->setObjectName(QStringLiteral("textField-") + action->id);
        field->setDelegate(this);
        field->setTextFieldKeyboardAttributes(KeyboardType::Default, KeyboardAppearance::Default, ReturnKeyType::Default);
        field->inputValidator = textAction->validator();
        field->setInputLabelText(action->title);
        field->setPlaceholder(QString());
        m_textFields.emplace_back(field);
        m_stack->insertWidget(m_stack->count() - 1, field);
        m_actions.insert(field, action);
    }
    m_stack->activate();
    updateGeometry();
    if (isVisible())
        giveKeyboardToFirstField();
}

QSize TextInputControllerView::intrinsicContentSize() const
{
    const int rows = int(m_actions.size());
    int height = int(kit::TextInput::rowHeight) * rows + int(kit::TextInput::baseHeight);
    if (rows >= 2)
        height -= int(kit::TextInput::severalRowsReduction);
    return QSize(width(), height);
}

void TextInputControllerView::removeActionButtons()
{
    m_actions.clear();
    for (const QPointer<SVKFFTextField> &field : m_textFields) {
        if (field) {
            m_stack->removeWidget(field);
            // Deleted later: the field may be inside its own Return handler.
            field->hide();
            field->deleteLater();
        }
    }
    m_textFields.clear();
    m_stack->activate();
}

// The keyboard goes to the first row when the control appears or is laid out anew, but never away
// from a row the customer has moved to: a layout pass must not take the second field's keyboard.
void TextInputControllerView::giveKeyboardToFirstField()
{
    if (m_textFields.empty() || !m_textFields.front())
        return;
    for (const QPointer<SVKFFTextField> &field : m_textFields) {
        if (field && field->isFirstResponder())
            return;
    }
    m_textFields.front()->becomeFirstResponder();
}

void TextInputControllerView::showEvent(QShowEvent *event)
{
    ChatInputControllerView::showEvent(event);
    giveKeyboardToFirstField();
}

void TextInputControllerView::resizeEvent(QResizeEvent *event)
{
    ChatInputControllerView::resizeEvent(event);
    if (isVisible())
        giveKeyboardToFirstField();
}

bool TextInputControllerView::textFieldShouldReturn(SVKFFTextField &field)
{
    if (field.inputValidated) {
        removeKeyboard(field);
        return true;
    }
    if (auto *checked = dynamic_cast<const ProcessguideValidator *>(field.inputValidator.get())) {
        const auto kind = checked->validationType();
        field.setLabelText(kind ? ProcessguideValidator::errorMessage(*kind)
                                : QStringLiteral("Ugyldig tekst. Vennligst prøv igjen."));
        return false;
    }
    CK_LOG_DEBUG_IN("textFieldShouldReturn", QStringLiteral("Input validated without constraints"));
    removeKeyboard(field);
    return true;
}

void TextInputControllerView::removeKeyboard(SVKFFTextField &field)
{
    // The field is this control's own (it goes with the control, or before it when the control
    // shows other actions), so it is the context. A control the chat has already thrown away has
    // nobody left to tell.
    SVKFFTextField *answered = &field;
    UiClock::current().after(reportDelay, answered, [this, answered] {
        if (!delegate())
            return;
        const ChatEventActionPtr action = m_actions.value(answered);
        if (!action)
            return;
        reportSelection(action, answered->text());
    });
    field.resignFirstResponder();
}

void TextInputControllerView::textFieldValidationChanged(SVKFFTextField &field, bool valid, const QString &input,
                                                         const StringValidateable &validator)
{
    auto *checked = dynamic_cast<const ProcessguideValidator *>(&validator);
    if (!checked)
        return;
    switch (checked->dataType()) {
    case DataType::String: field.inputValidated = valid; return;
    case DataType::Integer:
        // A whole number within the question's range, when it has one; the pattern as well.
        field.inputValidated =
            checkWholeNumberAnswer(*checked, input, valid, QStringLiteral("rangeValidator(_:processguideValidator:isValid:)"));
        return;
    case DataType::Double:
    case DataType::Float:
        // The range of a question holds whole numbers: a decimal answer passes on its pattern alone.
        field.inputValidated = valid;
        return;
    case DataType::Time: field.inputValidated = checked->validate(input); return;
    case DataType::Date:
    case DataType::DateTime:
        // The pattern gives the form; a day or time that does not exist fails as well.
        field.inputValidated = valid && TypedDate::namesRealDay(input, checked->dataType());
        return;
    }
}

} // namespace ck
