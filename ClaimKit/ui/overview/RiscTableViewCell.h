#pragma once

#include "ClaimKit/ui/kit/SVKFFModuleView.h"
#include "ClaimKit/ui/overview/ClaimsListView.h"
#include "ClaimKit/ui/overview/RiscTableViewCellDatasource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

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
    platform::Label *title() const { return m_title; }
    platform::Label *subtitle() const { return m_subtitle; }
    platform::Label *type() const { return m_type; }
    platform::Label *leftTitle() const { return m_leftTitle; }
    platform::Label *rightTitle() const { return m_rightTitle; }
    platform::Label *leftTitleValue() const { return m_leftTitleValue; }
    platform::Label *rightTitleValue() const { return m_rightTitleValue; }
    ClaimsListView *claimsListView() const { return m_claimsListView; }
    platform::ImageView *insuranceImage() const { return m_insuranceImage; }

    const std::shared_ptr<const RiscTableViewCellDatasource> &dataSource() const { return m_dataSource; }
    // Stores the content and fills the card from it; none leaves the card as it is.
    void setDataSource(std::shared_ptr<const RiscTableViewCellDatasource> dataSource);
    void reloadData();

private:
    QPointer<SVKFFModuleView> m_moduleView;
    QPointer<platform::Label> m_title;
    QPointer<platform::Label> m_subtitle;
    QPointer<platform::Label> m_type;
    QPointer<platform::Label> m_leftTitle;
    QPointer<platform::Label> m_rightTitle;
    QPointer<platform::Label> m_leftTitleValue;
    QPointer<platform::Label> m_rightTitleValue;
    QPointer<ClaimsListView> m_claimsListView;
    QPointer<platform::ImageView> m_insuranceImage;
    std::shared_ptr<const RiscTableViewCellDatasource> m_dataSource;
};

} // namespace ck
