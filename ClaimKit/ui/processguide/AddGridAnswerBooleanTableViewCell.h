#pragma once

#include "ClaimKit/ui/processguide/GridAnswerCell.h"

class QCheckBox;

namespace ck {

// The answer cell of a check-box column: a switch, "1" ("Ja") when on and "0" ("Nei") when off.
// It is always answered, shows no error and has no validator. Nib "BooleanCell".
class AddGridAnswerBooleanTableViewCell : public GridAnswerCell {
    Q_OBJECT
public:
    explicit AddGridAnswerBooleanTableViewCell(QWidget *parent = nullptr);

    QCheckBox *cellSwitch() const { return m_switch; }

    // Starts off for every question it is configured for.
    void configure(const ProcessguideQuestion &question) override;
    void restore(const QStringList &values) override;

    QStringList getValues() const override;
    QString getReadableValue() const override;

private:
    QCheckBox *m_switch = nullptr;
};

} // namespace ck
