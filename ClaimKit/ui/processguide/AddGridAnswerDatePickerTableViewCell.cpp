/*
 * Keeps the answer in the date picker alone and treats the text field as a display copy, which
 * updateTextField refreshes from the picker. configure throws the old picker away and makes a new
 * one, so restore must follow it: it needs the new question's data type, and a date set earlier
 * would vanish with the old picker. A tap on the cell shows or hides the picker, with the host
 * told before and after the height changes.
 */
#include "ClaimKit/ui/processguide/AddGridAnswerDatePickerTableViewCell.h"

#include "ClaimKit/processguide/document/DateAnswerText.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/processguide/ReadOnlyField.h"
#include "platform/ui/DatePicker.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ck {

namespace {

// Every data type other than Time and DateTime falls back to a plain date, the same split that
// parsedAnswer makes.
platform::DatePicker::Mode modeFor(DataType dataType)
{
    switch (dataType) {
    case DataType::Time: return platform::DatePicker::Mode::Time;
    case DataType::DateTime: return platform::DatePicker::Mode::DateAndTime;
    default: return platform::DatePicker::Mode::Date;
    }
}

// The answer as DateAnswerText wrote it, read back.
std::optional<QDateTime> parsedAnswer(DataType dataType, const QString &value)
{
    QDateTime parsed;
    switch (dataType) {
    case DataType::Time:
        // A time has no day of its own, so today's is added: "14:30" becomes today at 14:30.
        parsed = QDateTime(QDate::currentDate(), QTime::fromString(value, QStringLiteral("HH:mm")));
        break;
    case DataType::DateTime:
        parsed = QDateTime::fromString(value, QStringLiteral("yyyy-MM-ddTHH:mm"));
        break;
    default:
        // A plain date is placed at midnight, so "2024-03-05" becomes 5 March 2024, 00:00.
        parsed = QDateTime(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        break;
    }
    // A date that does not exist or does not fit the pattern, such as "2024-02-30", makes the
    // moment invalid and gives nullopt, which restore takes as no answer.
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

} // namespace

AddGridAnswerDatePickerTableViewCell::AddGridAnswerDatePickerTableViewCell(QWidget *parent) : GridAnswerCell(parent)
{
    m_textField = new SVKFFTextField(this);
    m_textField->setObjectName(QStringLiteral("textField"));
    makeReadOnlyField(m_textField);
    contentLayout()->addWidget(m_textField);
    // Made here as well as in configure, so that m_datePicker is never null: isDatePickerOpen and
    // the getters use it without a check.
    makeDatePicker(QDateTime::currentDateTime());
    // Connected to the cell and not to the picker, so this connection is made once and outlives
    // each picker that configure replaces.
    connect(this, &platform::ReusableView::tapped, this, &AddGridAnswerDatePickerTableViewCell::toggleDatePickerVisible);
}

void AddGridAnswerDatePickerTableViewCell::makeDatePicker(const QDateTime &date)
{
    // Deleting the widget also takes it out of the layout and ends its connections, so one picker
    // at most is ever in the cell. On the first call the pointer is null and nothing happens. A
    // pointer obtained earlier from datePicker() is dead after this.
    delete m_datePicker;
    m_datePicker = new platform::DatePicker(modeFor(question().dataType), this);
    m_datePicker->setObjectName(QStringLiteral("datePicker"));
    m_datePicker->setDate(date);
    m_datePicker->setFixedHeight(int(kit::Grid::datePickerHeight));
    m_datePicker->hide();
    contentLayout()->addWidget(m_datePicker);
    // Connected after setDate above, so the starting moment cannot reach updateTextField and the
    // field stays empty until the picker is moved or opened.
    connect(m_datePicker, &platform::DatePicker::valueChanged, this, &AddGridAnswerDatePickerTableViewCell::updateTextField);
}

bool AddGridAnswerDatePickerTableViewCell::isDatePickerOpen() const
{
    // isHidden reads the picker's own hidden flag, whereas isVisible would also be false whenever
    // the cell or the screen around it is not shown.
    return !m_datePicker->isHidden();
}

void AddGridAnswerDatePickerTableViewCell::configure(const ProcessguideQuestion &question)
{
    GridAnswerCell::configure(question);
    // The picker's mode is fixed when it is made: a new one for the question, starting today.
    makeDatePicker(QDateTime::currentDateTime());
    m_textField->setText(QString());
    hideError();
}

void AddGridAnswerDatePickerTableViewCell::restore(const QStringList &values)
{
    // Only the first value counts. An empty list or an unreadable date leaves the cell as
    // configure left it, with the current moment and an empty field.
    const auto date = values.isEmpty() ? std::nullopt : parsedAnswer(question().dataType, values.front());
    if (!date)
        return;
    m_datePicker->setDate(*date);
    // Called directly, so the field is right whether or not setDate reports a change.
    updateTextField();
}

void AddGridAnswerDatePickerTableViewCell::toggleDatePickerVisible()
{
    // Fetched once, so the start and end calls go to the same host; without a host the picker
    // still opens and closes. Scrolling comes last, when the new height has been reported.
    AddGridAnswerCellTypeDelegate *host = delegate();
    if (host)
        host->startEditingTableViewHeight();
    if (isDatePickerOpen()) {
        m_datePicker->hide();
    } else {
        // The field shows the moment the picker opens with (the answer all along).
        updateTextField();
        m_datePicker->setVisible(true);
    }
    if (host) {
        host->endEditingTableViewHeight();
        host->scrollTo(*this);
    }
}

void AddGridAnswerDatePickerTableViewCell::updateTextField()
{
    m_textField->setText(getReadableValue());
}

QStringList AddGridAnswerDatePickerTableViewCell::getValues() const
{
    return {DateAnswerText::value(question().dataType, m_datePicker->date())};
}

QString AddGridAnswerDatePickerTableViewCell::getReadableValue() const
{
    return DateAnswerText::readableValue(question().dataType, m_datePicker->date());
}

void AddGridAnswerDatePickerTableViewCell::showError(const QString &message)
{
    // The message uses the field's input label, so an empty text there, as hideError sets, means
    // no error.
    m_textField->setInputLabelText(message);
}

void AddGridAnswerDatePickerTableViewCell::hideError()
{
    m_textField->setInputLabelText(QString());
}

void AddGridAnswerDatePickerTableViewCell::makeTextFieldToFirstResponder()
{
    m_textField->becomeFirstResponder();
}

void AddGridAnswerDatePickerTableViewCell::resignTextFieldFirstResponder()
{
    m_textField->resignFirstResponder();
}

} // namespace ck
