#pragma once

#include "ClaimKit/ui/kit/SVKFFCellDataSource.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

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
    // Registers the nib "SVKFFCell" (installKitViews).
    static void registerNib();

    platform::Label *titleLabel() const { return m_titleLabel; }
    platform::Label *subtitleLabel() const { return m_subtitleLabel; }
    platform::Label *valueLabel() const { return m_valueLabel; }
    platform::ImageView *selectionImageView() const { return m_selectionImageView; }

    const std::shared_ptr<const SVKFFCellDataSource> &dataSource() const { return m_dataSource; }
    // Stores the record and reloads the labels.
    void setDataSource(std::shared_ptr<const SVKFFCellDataSource> dataSource);
    // Without a data source the labels keep their texts.
    void reloadData();
    void setSelected(bool selected, bool animated = false) override;

private:
    platform::Label *m_titleLabel = nullptr;
    platform::Label *m_subtitleLabel = nullptr;
    platform::Label *m_valueLabel = nullptr;
    platform::ImageView *m_selectionImageView = nullptr;
    std::shared_ptr<const SVKFFCellDataSource> m_dataSource;
};

} // namespace ck
