#pragma once

#include "ClaimKit/ui/processguide/GridAnswerCell.h"

namespace ck {

// The answer cell of a multi-select column: the chosen alternatives' labels, and an error line.
// The customer chooses on the multi-select screen, which the host opens when the cell is tapped
// and whose result it writes back. Nib "MultiSelectCell".
class AddGridAnswerMultiselectTableViewCell : public GridAnswerCell {
    Q_OBJECT
public:
    explicit AddGridAnswerMultiselectTableViewCell(QWidget *parent = nullptr);

    platform::Label *valuesLabel() const { return m_valuesLabel; }
    platform::Label *errorLabel() const { return m_errorLabel; }

    // Starts with nothing chosen for every question it is configured for.
    void configure(const ProcessguideQuestion &question) override;
    // The values of the chosen alternatives; the labels come from the question.
    void restore(const QStringList &values) override;

    const QStringList &values() const { return m_values; }
    void setValues(const QStringList &values) { m_values = values; }
    const QStringList &readableValues() const { return m_readableValues; }
    // Shows the labels, joined with ", ".
    void setReadableValues(const QStringList &readableValues);

    QStringList getValues() const override { return m_values; }
    QString getReadableValue() const override;
    void showError(const QString &message) override;
    void hideError() override;

private:
    platform::Label *m_valuesLabel = nullptr;
    platform::Label *m_errorLabel = nullptr;
    QStringList m_values;
    QStringList m_readableValues;
};

} // namespace ck
