#pragma once

#include "platform/ui/TextFieldDelegate.h"

#include <QLineEdit>

namespace platform {

// The platform's one-line text field on a QLineEdit: a delegate that is asked before every change
// the customer makes (with the exact range and replacement, wherever the cursor is; text set by
// code is not asked about, as on the platform), a placeholder, an optional
// clear button, and the phone keyboard's attributes. A number pad, phone pad or decimal pad lets
// only its keys' characters be typed, as the phone's keyboard does. Focus brings the simulated
// keyboard up (Keyboard).
class TextField : public QLineEdit {
    Q_OBJECT
public:
    enum class KeyboardType { Default, NumberPad, DecimalPad, PhonePad, EmailAddress, Url };
    enum class ReturnKeyType { Default, Done, Next, Send, Search, Go };
    enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };
    enum class AutocorrectionType { Default, No, Yes };

    explicit TextField(QWidget *parent = nullptr);
    ~TextField() override;

    TextFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TextFieldDelegate *delegate) { m_delegate = delegate; }

    bool hasText() const { return !text().isEmpty(); }
    // Whether the delegate is also asked about the changes that code makes through the line edit
    // (setText(), paste(), insert(), ...), as about the customer's own. Off by default, as on the
    // platform.
    bool asksAboutEditsInCode() const { return m_asksAboutEditsInCode; }
    void setAsksAboutEditsInCode(bool asks) { m_asksAboutEditsInCode = asks; }
    // A clear button at the end of the field, shown while the field has text.
    void setClearButtonShown(bool shown);

    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    AutocapitalizationType autocapitalizationType() const { return m_autocapitalization; }
    void setAutocapitalizationType(AutocapitalizationType type) { m_autocapitalization = type; }
    AutocorrectionType autocorrectionType() const { return m_autocorrection; }
    void setAutocorrectionType(AutocorrectionType type) { m_autocorrection = type; }
    AutocorrectionType spellCheckingType() const { return m_spellChecking; }
    void setSpellCheckingType(AutocorrectionType type) { m_spellChecking = type; }

    bool isEditing() const { return hasFocus(); }
    // Takes focus (the keyboard comes up); false when the field cannot take it.
    bool becomeFirstResponder();
    // Gives focus up (the keyboard goes when no other text input takes it).
    bool resignFirstResponder();

    // The range and replacement that turn `before` into `after` with the cursor left at
    // `cursor` (exposed for tests).
    static std::pair<TextRange, QString> change(const QString &before, const QString &after, int cursor);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class ChangeFilter;
    bool allowsTyped(const QString &text) const;
    void clearTapped();

    WeakTarget::Ref<TextFieldDelegate> m_delegate;
    ChangeFilter *m_filter = nullptr;
    QAction *m_clearAction = nullptr;
    QString m_lastText;
    bool m_clearShown = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    AutocapitalizationType m_autocapitalization = AutocapitalizationType::Sentences;
    AutocorrectionType m_autocorrection = AutocorrectionType::Default;
    AutocorrectionType m_spellChecking = AutocorrectionType::Default;
    bool m_editing = false;
    bool m_asksAboutEditsInCode = false;
    int m_userEdits = 0; // > 0 while the customer's own input is handled
};

} // namespace platform
