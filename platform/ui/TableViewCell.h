#pragma once

#include "platform/ui/ReusableView.h"

namespace platform {

// The base of table rows. Lay the row out with a QLayout (or answer heightForWidth/sizeHint):
// a self-sizing row takes its height from the cell at the table's width. A selected cell shows
// a grey background unless its selection style is None.
class TableViewCell : public ReusableView {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(QWidget *parent = nullptr);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    void setSelected(bool selected, bool animated = false) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
};

} // namespace platform
