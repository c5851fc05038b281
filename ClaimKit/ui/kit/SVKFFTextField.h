#pragma once

#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/ui/kit/SVKFFTextFieldDelegate.h"
#include "ClaimKit/ui/kit/TextInputTraits.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;

namespace ck {

class StringValidateable;
class TextChangeGate;

// The kit's one-line text input: a caption and a field, loaded from the nib "SVKFFTextField",
// outlined dark while the customer types, checked with its validator on every change, and able to
// refuse keystrokes once its text is valid. Reports to its delegate. Like the platform's field it
// shows no clear button.
class SVKFFTextField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString inputLabelText READ inputLabelText WRITE setInputLabelText)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder)
    Q_PROPERTY(bool inputValidated MEMBER inputValidated)
    Q_PROPERTY(bool limmitsTextInTextFieldToValidValidation MEMBER limmitsTextInTextFieldToValidValidation)
public:
    enum class State { Active, Inactive };
    enum class StateEvent { PerformInitialSetup, BecameFirstResponder, ResignedFirstResponder };
    enum class StateCommand { SetupView, ConfigureActiveState, ConfigureInactiveState };
    // The next state and the command for an event; the state the field is in does not matter.
    static std::pair<State, StateCommand> transition(StateEvent event);

    explicit SVKFFTextField(QWidget *parent = nullptr);

    QLabel *inputLabel() const;
    QLineEdit *inputTextField() const;

    const QString &inputLabelText() const { return m_inputLabelText; }
    void setInputLabelText(const QString &text);
    const QString &placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    // `enabled` is the widget's own: disabling the field disables its inner field.

    // Not owned: the field's owner is usually its delegate.
    SVKFFTextFieldDelegate *delegate() const { return m_delegate; }
    void setDelegate(SVKFFTextFieldDelegate *delegate) { m_delegate = delegate; }

    std::shared_ptr<const StringValidateable> inputValidator;
    // Kept for the owner; the field itself never reads or writes it.
    bool inputValidated = false;
    // Once the text has become valid, typing more is refused until a deletion makes it invalid.
    bool limmitsTextInTextFieldToValidValidation = false;

    void setTextFieldInputAttributes(AutocapitalizationType autocapitalizationType, AutocorrectionType autocorrectionType,
                                     SpellCheckingType spellCheckingType);
    void setTextFieldKeyboardAttributes(KeyboardType keyboardType, KeyboardAppearance keyboardAppearance = KeyboardAppearance::Default,
                                        ReturnKeyType returnKeyType = ReturnKeyType::Default);
    KeyboardType keyboardType() const { return m_keyboardType; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }

    bool hasText() const;
    // What the caption shows now; inputLabelText comes back at the next refresh of the texts.
    QString labelText() const;
    void setLabelText(const QString &text);
    // The field's text. Setting it reports nothing and validates nothing.
    QString text() const;
    void setText(const QString &text);

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    State currentState() const { return m_currentState; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void send(StateEvent event);
    void perform(StateCommand command);
    void setupView();
    void configureBorder();
    void refreshTexts();
    bool shouldChange(TextRange range, const QString &replacement, const QString &resultingText);

    QPointer<QWidget> m_view;
    QPointer<QLabel> m_inputLabel;
    QPointer<QLineEdit> m_inputTextField;
    TextChangeGate *m_gate = nullptr;
    QString m_inputLabelText;
    QString m_placeholder;
    SVKFFTextFieldDelegate *m_delegate = nullptr;
    bool m_validationPassed = false;
    State m_currentState = State::Inactive;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
};

} // namespace ck
