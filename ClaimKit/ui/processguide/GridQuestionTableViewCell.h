#pragma once

#include "ClaimKit/ui/kit/SVKFFTextFieldDelegate.h"
#include "ClaimKit/ui/processguide/GridAnswerCell.h"

#include <optional>

namespace ck {

class SVKFFTextField;

// The answer cell of a typed column (text and numbers): the question's first validator checks
// every keystroke, and a number must also lie in the validator's range when it gives one. A
// drop-down question shown here (the list state) cannot be typed into; a tap on its field goes to
// the host. Nib "TextFieldCell".
class GridQuestionTableViewCell : public GridAnswerCell, public SVKFFTextFieldDelegate {
    Q_OBJECT
public:
    enum class State { TextField, InputList };

    explicit GridQuestionTableViewCell(QWidget *parent = nullptr);

    SVKFFTextField *textField() const { return m_textField; }
    const std::optional<State> &state() const { return m_state; }
    static State stateFor(const ProcessguideQuestion &question);

    void configure(const ProcessguideQuestion &question) override;
    void restore(const QStringList &values) override;

    QStringList getValues() const override;
    QString getReadableValue() const override;
    void showError(const QString &message) override;
    void hideError() override;
    bool isValidated() const override;
    bool hasValidator() const override;
    void makeTextFieldToFirstResponder() override;
    void resignTextFieldFirstResponder() override;

    // SVKFFTextFieldDelegate
    void textFieldDidBeginEditing(SVKFFTextField &field) override;
    void textFieldDidEndEditing(SVKFFTextField &field) override;
    void textFieldValidationChanged(SVKFFTextField &field, bool valid, const QString &input,
                                    const StringValidateable &validator) override;
    bool textFieldShouldReturn(SVKFFTextField &field) override;

private:
    void tappedDropDown();
    // Whether `input` is a valid answer, given the validator's own check of it.
    static bool judged(const StringValidateable &validator, bool valid, const QString &input);

    SVKFFTextField *m_textField = nullptr;
    std::optional<State> m_state;
};

} // namespace ck
