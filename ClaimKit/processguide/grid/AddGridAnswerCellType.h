#pragma once

#include "ClaimKit/processguide/grid/AddGridAnswerCellTypeDelegate.h"

#include <QString>
#include <QStringList>

namespace ck {

// A grid answer cell as its host sees it: the answer lives in the cell until the row is saved, and
// the host reads it, validates it and marks the cell through this contract. The screens' cells
// (text, drop-down, date, multi-select, yes-or-no) implement it; the defaults serve a cell without
// error display, validator or focus.
class AddGridAnswerCellType {
public:
    virtual ~AddGridAnswerCellType() = default;

    // The host, held weakly by the cell; may be none.
    virtual AddGridAnswerCellTypeDelegate *delegate() const = 0;
    virtual void setDelegate(AddGridAnswerCellTypeDelegate *delegate) = 0;
    // The values to record; empty when the question is not answered.
    virtual QStringList getValues() const = 0;
    // The answer as the customer reads it; empty when nothing readable is entered.
    virtual QString getReadableValue() const = 0;

    // Default: logs "No error message shown for boolean cell" and shows nothing.
    virtual void showError(const QString &message);
    // Default: logs "No error message to hide".
    virtual void hideError();
    // Default: true.
    virtual bool isValidated() const { return true; }
    // Default: false.
    virtual bool hasValidator() const { return false; }
    // Default: nothing.
    virtual void makeTextFieldToFirstResponder() {}
    virtual void resignTextFieldFirstResponder() {}
};

} // namespace ck
