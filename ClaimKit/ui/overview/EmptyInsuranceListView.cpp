/*
 * Lays out the empty state, a title, a text and a buy button in one column, and passes the
 * button's click on to the delegate. The view opens no page itself and does not decide when it is
 * visible; its owner does both.
 */
#include "ClaimKit/ui/overview/EmptyInsuranceListView.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/EmptyInsuranceListViewDelegate.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"

#include <QVBoxLayout>

namespace ck {

using Metrics = kit::InsuranceList;

EmptyInsuranceListView::EmptyInsuranceListView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyInsuranceListView"));
    // It covers the table: nothing of the list shows through.
    setAutoFillBackground(true);
    // The palette is copied, changed and set back, because a widget's palette can't be edited in
    // place.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SVKFFColor::offWhite());
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Metrics::emptyMargin, Metrics::emptyMargin, Metrics::emptyMargin, Metrics::emptyMargin);
    layout->setSpacing(Metrics::emptySpacing);
    // Together with the stretch of 2 at the end this places the content above the middle: of 300
    // spare points, 100 go above and 200 below.
    layout->addStretch(1);
    platform::Label *title = cardstyle::label(this, QStringLiteral("emptyTitle"), SVKFFFont::Bold, Metrics::emptyTitleSize,
                                     QStringLiteral("Vi fant ingen forsikringer"));
    title->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(title);
    platform::Label *text = cardstyle::label(
        this, QStringLiteral("emptyText"), SVKFFFont::Regular, Metrics::emptyTextSize,
        QStringLiteral("Du har ingen bil- eller reiseforsikring hos oss som du kan melde skade på her. Vil du "
                       "forsikre bilen din hos oss?"));
    text->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(text);
    auto *button = new SVKFFPrimaryButton(QStringLiteral("Kjøp bilforsikring"), this);
    button->setObjectName(QStringLiteral("buyInsuranceButton"));
    connect(button, &QAbstractButton::clicked, this, &EmptyInsuranceListView::buyInsuranceButtonTapped);
    layout->addWidget(button);
    layout->addStretch(2);
}

void EmptyInsuranceListView::buyInsuranceButtonTapped()
{
    // The delegate is a plain pointer, so it must outlive this view or be cleared first. Without
    // one the tap does nothing.
    if (m_delegate)
        m_delegate->emptyInsuranceListViewTappedBuyInsuranceButton(*this);
}

} // namespace ck
