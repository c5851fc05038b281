#pragma once

#include "ClaimKit/ui/kit/SVKFFModuleView.h"
#include "ClaimKit/ui/overview/ClaimsListView.h"
#include "ClaimKit/ui/overview/RiscTableViewCellDatasource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace ck {

// The insurance list's card of one car or travel risk: texts, illustration and border colour from
// its data source, and the risk's active claims below. Its height follows from its layout, so
// the number of claim rows sets the row's height. Main thread only.
class RiscTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit RiscTableViewCell(QWidget *parent = nullptr);

    SVKFFModuleView *moduleView() const { return m_moduleView; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    QLabel *type() const { return m_type; }
    QLabel *leftTitle() const { return m_leftTitle; }
    QLabel *rightTitle() const { return m_rightTitle; }
    QLabel *leftTitleValue() const { return m_leftTitleValue; }
    QLabel *rightTitleValue() const { return m_rightTitleValue; }
    ClaimsListView *claimsListView() const { return m_claimsListView; }
    platform::ImageView *insuranceImage() const { return m_insuranceImage; }

    const std::shared_ptr<const RiscTableViewCellDatasource> &dataSource() const { return m_dataSource; }
    // Stores the content and fills the card from it; none leaves the card as it is.
    void setDataSource(std::shared_ptr<const RiscTableViewCellDatasource> dataSource);
    void reloadData();

private:
    QPointer<SVKFFModuleView> m_moduleView;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_subtitle;
    QPointer<QLabel> m_type;
    QPointer<QLabel> m_leftTitle;
    QPointer<QLabel> m_rightTitle;
    QPointer<QLabel> m_leftTitleValue;
    QPointer<QLabel> m_rightTitleValue;
    QPointer<ClaimsListView> m_claimsListView;
    QPointer<platform::ImageView> m_insuranceImage;
    std::shared_ptr<const RiscTableViewCellDatasource> m_dataSource;
};

} // namespace ck
