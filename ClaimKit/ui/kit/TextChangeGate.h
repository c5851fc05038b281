#pragma once

#include "ClaimKit/ui/kit/SVKFFTextFieldDelegate.h"

#include <QString>
#include <QValidator>

#include <functional>

class QLineEdit;

namespace ck {

// Asks before a line edit takes a change of its text, as the platform asks a text field's delegate:
// with the range of the current text that changes, the replacement, and the text that would result.
// Answering false keeps the text as it was. Changes made in code while suspended pass unasked.
class TextChangeGate : public QValidator {
    Q_OBJECT
public:
    using ShouldChange = std::function<bool(TextRange range, const QString &replacement, const QString &resultingText)>;

    TextChangeGate(QLineEdit *field, ShouldChange shouldChange);

    State validate(QString &input, int &position) const override;

    // Runs `change` with the gate open.
    void unasked(const std::function<void()> &change);

    // The range and replacement that turn `before` into `after`, the cursor standing at
    // `cursorAfter` behind the inserted text.
    static std::pair<TextRange, QString> difference(const QString &before, const QString &after, qsizetype cursorAfter);

private:
    QString m_committed;
    ShouldChange m_shouldChange;
    bool m_suspended = false;
};

} // namespace ck
