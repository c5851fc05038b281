#pragma once

#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/grid/AddGridAnswerCellType.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QStringList>

class QVBoxLayout;

namespace ck {

// The base of the grid's answer cells: one column question of a row (or one header question of a
// calculator grid), its title above the input. The host that shows the cell owns it and is its
// delegate, so the plain pointer never outlives the host. Main thread only.
class GridAnswerCell : public platform::TableViewCell, public AddGridAnswerCellType {
    Q_OBJECT
public:
    explicit GridAnswerCell(QWidget *parent = nullptr);

    AddGridAnswerCellTypeDelegate *delegate() const override { return m_delegate; }
    void setDelegate(AddGridAnswerCellTypeDelegate *delegate) override { m_delegate = delegate; }

    // Takes the question: its label as the title and whatever the input needs of it. Configuring
    // again for another question forgets the earlier answer.
    virtual void configure(const ProcessguideQuestion &question);
    // Shows an answer given earlier, as getValues() gave it (a row being edited).
    virtual void restore(const QStringList &values) = 0;

    const ProcessguideQuestion &question() const { return m_question; }
    platform::Label *titleLabel() const { return m_titleLabel; }

protected:
    // The input widgets go below the title.
    QVBoxLayout *contentLayout() const { return m_layout; }
    // A label for an error line in the kit's red.
    static platform::Label *makeErrorLabel(QWidget *parent);

private:
    AddGridAnswerCellTypeDelegate *m_delegate = nullptr;
    ProcessguideQuestion m_question;
    platform::Label *m_titleLabel = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace ck
