#pragma once

#include "ClaimKit/processguide/grid/GridAnswerPickerDataSourceDelegate.h"
#include "ClaimKit/ui/processguide/GridAnswerCell.h"

class QListWidget;

namespace ck {

class SVKFFTextField;

// The answer cell of a drop-down column: a field that shows the chosen alternative and, below it,
// a list of the alternatives that a tap on the cell opens and closes. The field always shows the
// alternative whose value the cell answers with; nothing is chosen until the list has been opened
// (or the question has a single alternative). Nib "DropDown".
class AddGridAnswerDropDownPickerTableViewCell : public GridAnswerCell, public GridAnswerPickerDataSourceDelegate {
    Q_OBJECT
public:
    explicit AddGridAnswerDropDownPickerTableViewCell(QWidget *parent = nullptr);

    SVKFFTextField *textField() const { return m_textField; }
    QListWidget *picker() const { return m_picker; }
    bool isPickerOpen() const;

    void configure(const ProcessguideQuestion &question) override;
    void restore(const QStringList &values) override;
    // The label and the alternatives' values and labels, in the same order.
    void configure(const QString &label, const QStringList &values, const QStringList &readableValues);

    void togglePickerVisible();
    void showPicker();
    void hidePicker();
    void didSelect(int row) override;

    QStringList getValues() const override;
    QString getReadableValue() const override;
    void showError(const QString &message) override;
    void hideError() override;
    void makeTextFieldToFirstResponder() override;
    void resignTextFieldFirstResponder() override;

private:
    SVKFFTextField *m_textField = nullptr;
    QListWidget *m_picker = nullptr;
    QStringList m_values;
    QStringList m_readableValues;
};

} // namespace ck
