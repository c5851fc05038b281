#pragma once

#include <platform/ui/TableViewCell.h>

namespace platform {
class Label;
}

namespace svk {

// A row of the UI kit's demo table: a title and a text of any length; it sizes itself.
class KitRowCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit KitRowCell(QWidget *parent = nullptr);

    void configure(int row);
    QString title() const;

private:
    platform::Label *m_title;
    platform::Label *m_detail;
};

} // namespace svk
