#pragma once

#include "ClaimKit/ui/kit/SVKFFCellDataSource.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class QLabel;

namespace platform {
class ImageView;
}

namespace ck {


// The kit's list row: a title, a subtitle, a value and a radio mark that follows the row's
// selection. Nib and reuse identifier "SVKFFCell". A reused cell keeps its texts until its next
// data source is set. Main thread only.
class SVKFFCell : public platform::TableViewCell {
    Q_OBJECT

public:
    explicit SVKFFCell(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    QLabel *valueLabel() const { return m_valueLabel; }
    platform::ImageView *selectionImageView() const { return m_selectionImageView; }

    const std::shared_ptr<const SVKFFCellDataSource> &dataSource() const { return m_dataSource; }
    // Stores the record and reloads the labels.
    void setDataSource(std::shared_ptr<const SVKFFCellDataSource> dataSource);
    // Without a data source the labels keep their texts.
    void reloadData();
    void setSelected(bool selected, bool animated = false) override;

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QLabel *m_valueLabel = nullptr;
    platform::ImageView *m_selectionImageView = nullptr;
    std::shared_ptr<const SVKFFCellDataSource> m_dataSource;
};

} // namespace ck
