#include "ClaimKit/ui/camera/MultiImageHeaderView.h"

#include "ClaimKit/ui/kit/CaptureMetrics.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"

#include <QVBoxLayout>

namespace ck {

MultiImageHeaderView::MultiImageHeaderView(QWidget *parent) : QWidget(parent)
{
    m_headerLabel = new SVKFFModuleLabel(this);
    m_headerLabel->setObjectName(QStringLiteral("multiImageHeaderLabel"));
    m_headerLabel->setWordWrap(true);
    m_headerLabel->setFont(SVKFFFont::Regular.font(kit::MultiImageScreen::headerTextSize));
    auto *layout = new QVBoxLayout(this);
    const int side = int(kit::MultiImageScreen::headerSideMargin);
    layout->setContentsMargins(side, int(kit::MultiImageScreen::headerTopMargin), side, 0);
    layout->addWidget(m_headerLabel);
}

SVKFFModuleLabel *MultiImageHeaderView::headerLabel() const
{
    return m_headerLabel;
}

} // namespace ck
