#pragma once

#include "ClaimKit/ui/input/ChatInputControllerView.h"
#include "ClaimKit/ui/kit/SVKFFTextFieldDelegate.h"

#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace ck {

class ProcessguideValidating;
class SVKFFTextField;

// The input control of events answered by typing: one labelled field per text action, in action
// order. It checks the typed text as the customer types and on Return, and once a field's text
// passes it dismisses the keyboard and, 0.7 s later, reports that field's action and text.
// Loaded from the nib "TextInputControllerView". Main thread only.
class TextInputControllerView : public ChatInputControllerView, public SVKFFTextFieldDelegate {
    Q_OBJECT

public:
    explicit TextInputControllerView(QWidget *parent = nullptr);

    QWidget *textFieldsContainer() const { return m_textFieldsContainer; }
    const std::vector<QPointer<SVKFFTextField>> &textFields() const { return m_textFields; }

    void configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event) override;
    // The bounds' width; 84 a row plus 60, 8 less from two rows on.
    QSize intrinsicContentSize() const override;
    void removeActionButtons();

    void textFieldValidationChanged(SVKFFTextField &field, bool valid, const QString &input,
                                    const StringValidateable &validator) override;
    bool textFieldShouldReturn(SVKFFTextField &field) override;
    // Dismisses the keyboard now and reports the field's action with its text 0.7 s later.
    void removeKeyboard(SVKFFTextField &field);

    static bool rangeValidator(std::optional<std::int64_t> value, const ProcessguideValidating &validator, bool isValid);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void giveKeyboardToFirstField();

    QWidget *m_textFieldsContainer = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QHash<const SVKFFTextField *, ChatEventActionPtr> m_actions;
    std::vector<QPointer<SVKFFTextField>> m_textFields;
};

} // namespace ck
