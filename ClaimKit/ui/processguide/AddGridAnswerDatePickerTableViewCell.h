#pragma once

#include "ClaimKit/ui/processguide/GridAnswerCell.h"

#include <QDateTime>

namespace platform {
class DatePicker;
}

namespace ck {

class SVKFFTextField;

// The answer cell of a date, time or date-and-time column: a field that shows the picked moment
// in words and, below it, the date picker that a tap on the cell opens and closes. The answer is
// the picked day, time or both as the question's data type asks. Until the customer has opened
// the picker the field is empty and the cell has no answer, so a required column says so instead
// of recording a day nobody picked. Nib "DateDropDown".
class AddGridAnswerDatePickerTableViewCell : public GridAnswerCell {
    Q_OBJECT
public:
    explicit AddGridAnswerDatePickerTableViewCell(QWidget *parent = nullptr);

    SVKFFTextField *textField() const { return m_textField; }
    platform::DatePicker *datePicker() const { return m_datePicker; }
    bool isDatePickerOpen() const;

    void configure(const ProcessguideQuestion &question) override;
    void restore(const QStringList &values) override;

    void toggleDatePickerVisible();

    QStringList getValues() const override;
    QString getReadableValue() const override;
    void showError(const QString &message) override;
    void hideError() override;
    void makeTextFieldToFirstResponder() override;
    void resignTextFieldFirstResponder() override;

private:
    void updateTextField();
    // A new picker in the mode of the question's data type, showing `date`.
    void makeDatePicker(const QDateTime &date);

    SVKFFTextField *m_textField = nullptr;
    platform::DatePicker *m_datePicker = nullptr;
    bool m_picked = false;
};

} // namespace ck
