#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <functional>

class QPushButton;

namespace ck {

// One entered row of the grid screen: its text, and a control that removes the row. A tap on the
// row opens it for editing (the table's selection). Registered as "GridCell".
class GridTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString reuseIdentifier() { return QStringLiteral("GridCell"); }

    explicit GridTableViewCell(QWidget *parent = nullptr);

    platform::Label *titleLabel() const { return m_titleLabel; }
    QPushButton *removeButton() const { return m_removeButton; }
    // What the remove control does for the row the cell shows now.
    void setRemoveAction(std::function<void()> action) { m_removeAction = std::move(action); }
    void prepareForReuse() override;

private:
    platform::Label *m_titleLabel = nullptr;
    QPushButton *m_removeButton = nullptr;
    std::function<void()> m_removeAction;
};

} // namespace ck
