#include "ClaimKit/ui/kit/TextChangeGate.h"

#include <QLineEdit>

namespace ck {

TextChangeGate::TextChangeGate(QLineEdit *field, ShouldChange shouldChange)
    : QValidator(field), m_committed(field->text()), m_shouldChange(std::move(shouldChange))
{
    // While the line edit asks, its text already reads as proposed; the text before the change is
    // the last one it announced.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_committed = text; });
}

QValidator::State TextChangeGate::validate(QString &input, int &position) const
{
    // The line edit also asks about its unchanged text (before a return, for instance).
    if (m_suspended || input == m_committed || !m_shouldChange)
        return Acceptable;
    const auto [range, replacement] = difference(m_committed, input, position);
    return m_shouldChange(range, replacement, input) ? Acceptable : Invalid;
}

void TextChangeGate::unasked(const std::function<void()> &change)
{
    const bool wasSuspended = m_suspended;
    m_suspended = true;
    change();
    m_suspended = wasSuspended;
}

std::pair<TextRange, QString> TextChangeGate::difference(const QString &before, const QString &after,
                                                         qsizetype cursorAfter)
{
    // The common tail may not reach in front of the cursor: typing "a" into "aa" after the first
    // character replaces the empty range at 1, not at 2.
    const qsizetype maxSuffix = qMin(before.size(), qMax<qsizetype>(0, after.size() - cursorAfter));
    qsizetype suffix = 0;
    while (suffix < maxSuffix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const qsizetype maxPrefix = qMin(before.size(), after.size()) - suffix;
    qsizetype prefix = 0;
    while (prefix < maxPrefix && before.at(prefix) == after.at(prefix))
        ++prefix;
    const TextRange range{prefix, before.size() - prefix - suffix};
    return {range, after.mid(prefix, after.size() - prefix - suffix)};
}

} // namespace ck
