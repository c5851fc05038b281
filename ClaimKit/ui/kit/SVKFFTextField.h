#pragma once

#include "ClaimKit/model/ValueRecords.h"
#include "ClaimKit/ui/kit/SVKFFTextFieldDelegate.h"
#include "ClaimKit/ui/kit/TextInputTraits.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace ck {

class StringValidateable;

// The kit's one-line text input: a caption (a platform label) over a platform text field, loaded
// from the nib "SVKFFTextField", outlined dark while the customer types, checked with its validator
// on every change the customer makes, and able to refuse keystrokes once its text is valid. Reports
// to its delegate. Like the platform's field it shows no clear button.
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
    // Registers the nib "SVKFFTextField" (installKitViews).
    static void registerNib();

    platform::Label *inputLabel() const;
    platform::TextField *inputTextField() const;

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
    // Asks the kit's field about each change the customer makes to the inner field.
    class ChangeQuestion final : public platform::TextFieldDelegate {
    public:
        explicit ChangeQuestion(SVKFFTextField &field) : m_field(field) {}
        bool textFieldShouldChangeCharactersInRange(platform::TextField *textField, platform::TextRange range,
                                                    const QString &replacement) override;

    private:
        SVKFFTextField &m_field;
    };

    void send(StateEvent event);
    void perform(StateCommand command);
    void setupView();
    void configureBorder();
    void refreshTexts();
    bool shouldChange(TextRange range, const QString &replacement, const QString &resultingText);

    QPointer<QWidget> m_view;
    QPointer<platform::Label> m_inputLabel;
    QPointer<platform::TextField> m_inputTextField;
    ChangeQuestion m_changeQuestion{*this};
    // The inner field's text before the change it is asked about.
    QString m_committedText;
    QString m_inputLabelText;
    QString m_placeholder;
    SVKFFTextFieldDelegate *m_delegate = nullptr;
    bool m_validationPassed = false;
    State m_currentState = State::Inactive;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
};

} // namespace ck
