#pragma once

#include "ClaimKit/ui/processguide/GridAnswerCell.h"

#include <QDateTime>

namespace platform {
class DatePicker;
}

namespace ck {

class SVKFFTextField;

// The answer cell of a date, time or date-and-time column: a field that shows the picked moment
// in words and, below it, the date picker (211 points high) that a tap on the cell opens and
// closes. The answer is the picker's moment at all times, the day, time or both as the question's
// data type asks: a column the customer leaves alone answers with the moment the picker starts
// with (now), so it is never unanswered. The field stays empty until the picker is first opened
// or moved. Nib "DateDropDown".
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
};

} // namespace ck
