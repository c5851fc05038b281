#include "platform/ui/TextField.h"

#include <QAction>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>

namespace platform {

// Asks the delegate about every change the customer makes: QLineEdit validates each edit before
// it keeps it, with the text as it would become and the cursor after the edit (the line edit's
// own text is already the new one then, so the field keeps the text it had).
class TextField::ChangeFilter : public QValidator {
public:
    explicit ChangeFilter(TextField *field)
        : QValidator(field)
        , m_field(field)
    {
    }

    State validate(QString &input, int &position) const override
    {
        const QString &current = m_field->m_lastText;
        if (input == current || (m_field->m_userEdits == 0 && !m_field->m_asksAboutEditsInCode))
            return Acceptable;
        TextFieldDelegate *delegate = m_field->delegate();
        if (!delegate)
            return Acceptable;
        const auto [range, replacement] = TextField::change(current, input, position);
        return delegate->textFieldShouldChangeCharactersInRange(m_field, range, replacement) ? Acceptable : Invalid;
    }

private:
    TextField *m_field;
};

TextField::TextField(QWidget *parent)
    : QLineEdit(parent)
{
    m_filter = new ChangeFilter(this);
    setValidator(m_filter);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_lastText = text;
        // As the platform's clear button: there while there is something to clear.
        if (m_clearAction)
            m_clearAction->setVisible(m_clearShown && !text.isEmpty());
    });
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (TextFieldDelegate *delegate = m_delegate.get())
            delegate->textFieldEditingChanged(this);
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (TextFieldDelegate *delegate = m_delegate.get())
            delegate->textFieldShouldReturn(this);
    });
}

TextField::~TextField() = default;

std::pair<TextRange, QString> TextField::change(const QString &before, const QString &after, int cursor)
{
    // The edit ends at the cursor: what follows it is unchanged. What precedes the edit is the
    // common start, as far as the cursor allows.
    cursor = std::clamp(cursor, 0, static_cast<int>(after.size()));
    int suffix = static_cast<int>(after.size()) - cursor;
    if (suffix > before.size() || !before.endsWith(after.right(suffix))) {
        suffix = 0;
        while (suffix < before.size() && suffix < after.size()
               && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
    }
    int prefix = 0;
    const int prefixLimit = std::min(static_cast<int>(before.size()) - suffix, static_cast<int>(after.size()) - suffix);
    while (prefix < prefixLimit && before[prefix] == after[prefix])
        ++prefix;
    const TextRange range{prefix, static_cast<int>(before.size()) - suffix - prefix};
    return {range, after.mid(prefix, after.size() - suffix - prefix)};
}

void TextField::setClearButtonShown(bool shown)
{
    if (shown && !m_clearAction) {
        // Our own clear button, so that the delegate can keep the text.
        QPixmap cross(16, 16);
        cross.fill(Qt::transparent);
        QPainter painter(&cross);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xc7, 0xc7, 0xcc));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(0, 0, 16, 16));
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
        painter.end();
        m_clearAction = addAction(QIcon(cross), QLineEdit::TrailingPosition);
        m_clearAction->setObjectName(QStringLiteral("textFieldClearButton"));
        connect(m_clearAction, &QAction::triggered, this, &TextField::clearTapped);
    }
    m_clearShown = shown;
    if (m_clearAction)
        m_clearAction->setVisible(shown && !text().isEmpty());
}

void TextField::clearTapped()
{
    TextFieldDelegate *delegate = m_delegate.get();
    if (delegate && !delegate->textFieldShouldClear(this))
        return;
    clear();
    if ((delegate = m_delegate.get()))
        delegate->textFieldEditingChanged(this);
}

void TextField::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case KeyboardType::NumberPad:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardType::DecimalPad:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardType::PhonePad:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::EmailAddress:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::Url:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    case KeyboardType::Default:
        break;
    }
    setInputMethodHints(hints);
}

bool TextField::allowsTyped(const QString &text) const
{
    auto all = [&text](auto accepts) { return std::all_of(text.begin(), text.end(), accepts); };
    switch (m_keyboardType) {
    case KeyboardType::NumberPad:
        return all([](QChar c) { return c.isDigit(); });
    case KeyboardType::DecimalPad:
        return all([](QChar c) { return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.'); });
    case KeyboardType::PhonePad:
        return all([](QChar c) {
            return c.isDigit() || QStringLiteral("+*#()- ").contains(c);
        });
    default:
        return true;
    }
}

void TextField::keyPressEvent(QKeyEvent *event)
{
    // The phone's number and phone pads have no other keys.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier) && !allowsTyped(typed)) {
        event->accept();
        return;
    }
    QScopedValueRollback<int> user(m_userEdits, m_userEdits + 1);
    QLineEdit::keyPressEvent(event);
}

// Typing, composing, dropping, the context menu's cut and paste and a middle-click paste are the
// customer's; everything else changes the text by code.
void TextField::inputMethodEvent(QInputMethodEvent *event)
{
    QScopedValueRollback<int> user(m_userEdits, m_userEdits + 1);
    QLineEdit::inputMethodEvent(event);
}

void TextField::dropEvent(QDropEvent *event)
{
    QScopedValueRollback<int> user(m_userEdits, m_userEdits + 1);
    QLineEdit::dropEvent(event);
}

void TextField::contextMenuEvent(QContextMenuEvent *event)
{
    QScopedValueRollback<int> user(m_userEdits, m_userEdits + 1);
    QLineEdit::contextMenuEvent(event);
}

void TextField::mouseReleaseEvent(QMouseEvent *event)
{
    QScopedValueRollback<int> user(m_userEdits, m_userEdits + 1);
    QLineEdit::mouseReleaseEvent(event);
}

bool TextField::becomeFirstResponder()
{
    if (!isEnabled() || !isVisible())
        return false;
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (hasFocus())
        clearFocus();
    return true;
}

void TextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_editing)
        return;
    m_editing = true;
    if (TextFieldDelegate *delegate = m_delegate.get())
        delegate->textFieldDidBeginEditing(this);
}

void TextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (the context menu) takes focus for a moment without ending the editing.
    if (!m_editing || event->reason() == Qt::PopupFocusReason)
        return;
    m_editing = false;
    if (TextFieldDelegate *delegate = m_delegate.get())
        delegate->textFieldDidEndEditing(this);
}

} // namespace platform
