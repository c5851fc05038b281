/*
 * Places one label below a top margin and between two side margins, and tells layouts how high
 * that is for a given width. heightForWidth and resizeEvent use the same margins, so the label
 * gets the box that was measured for it.
 */
#include "ClaimKit/ui/camera/MultiImageHeaderView.h"

#include "ClaimKit/ui/kit/CaptureMetrics.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"
#include "platform/ui/Window.h"

#include <QResizeEvent>

#include <algorithm>

namespace ck {

namespace {

const int kSide = int(kit::MultiImageScreen::headerSideMargin);
const int kTop = int(kit::MultiImageScreen::headerTopMargin);

} // namespace

MultiImageHeaderView::MultiImageHeaderView(QWidget *parent) : QWidget(parent)
{
    m_headerLabel = new SVKFFModuleLabel(this);
    m_headerLabel->setObjectName(QStringLiteral("multiImageHeaderLabel"));
    m_headerLabel->setFont(SVKFFFont::Regular.font(kit::MultiImageScreen::headerTextSize));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

SVKFFModuleLabel *MultiImageHeaderView::headerLabel() const
{
    return m_headerLabel;
}

int MultiImageHeaderView::heightForWidth(int width) const
{
    const QMarginsF insets = kit::ModuleLabel::textInsets;
    // With side margins of 10 and left and right insets of 5, a width of 320 measures the text at
    // 320 - 20 - 10 = 290. The floor of 1 keeps the width positive in a very narrow header.
    const int textWidth = std::max(width - 2 * kSide - int(insets.left() + insets.right()), 1);
    return kTop + m_headerLabel->heightForWidth(textWidth) + int(insets.top() + insets.bottom());
}

QSize MultiImageHeaderView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : platform::Window::kWidth;
    return {width, heightForWidth(width)};
}

void MultiImageHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_headerLabel->setGeometry(kSide, kTop, std::max(width() - 2 * kSide, 0), std::max(height() - kTop, 0));
    // The height depends on the width, so the parent layout has to ask again after a resize.
    updateGeometry();
}

} // namespace ck
