/*
 * Builds the two stacked blocks of the detail area: the ordered workshop with its heading, and the
 * rental car line. Each block is a container widget of its own, so the owning card can hide one
 * and keep the other. No values are known here: the three workshop labels start empty, and the
 * card fills them and sets the visibility of both blocks through the accessors.
 */
#include "ClaimKit/ui/car/NextStepWorkshopFareDetailView.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"

#include <QVBoxLayout>

namespace ck {

using Metrics = kit::StatusCard;


NextStepWorkshopFareDetailView::NextStepWorkshopFareDetailView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nextStepDetailView"));
    auto *layout = new QVBoxLayout(this);
    // No margins of its own, as the card's layout already pads its content.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::spacing);
    // The ordered workshop: a heading and its three lines, left out as one when none was ordered.
    m_workshopView = new QWidget(this);
    m_workshopView->setObjectName(QStringLiteral("workshopView"));
    auto *workshop = new QVBoxLayout(m_workshopView);
    workshop->setContentsMargins(0, 0, 0, 0);
    workshop->setSpacing(Metrics::spacing);
    workshop->addWidget(cardstyle::label(m_workshopView, QStringLiteral("workshopHeading"), SVKFFFont::Regular,
                                         Metrics::captionSize, QStringLiteral("Verksted")));
    m_workshopNameLabel =
        cardstyle::shrinkingLabel(m_workshopView, QStringLiteral("workshopNameLabel"), SVKFFFont::Bold, Metrics::titleSize);
    m_workshopStreetAddressLabel =
        cardstyle::shrinkingLabel(m_workshopView, QStringLiteral("workshopStreetAddressLabel"), SVKFFFont::Regular, Metrics::textSize);
    m_workshopZIPAndCityLabel =
        cardstyle::label(m_workshopView, QStringLiteral("workshopZIPAndCityLabel"), SVKFFFont::Regular, Metrics::textSize);
    workshop->addWidget(m_workshopNameLabel);
    workshop->addWidget(m_workshopStreetAddressLabel);
    workshop->addWidget(m_workshopZIPAndCityLabel);
    layout->addWidget(m_workshopView);

    m_rentalCarView = new QWidget(this);
    m_rentalCarView->setObjectName(QStringLiteral("rentalCarView"));
    auto *rental = new QVBoxLayout(m_rentalCarView);
    // The top margin adds to the layout's spacing, so the rental line stands two spacings below
    // the workshop. With the workshop block hidden, Qt drops that spacing and only this margin is
    // left.
    rental->setContentsMargins(0, Metrics::spacing, 0, 0);
    rental->setSpacing(Metrics::spacing);
    rental->addWidget(cardstyle::label(m_rentalCarView, QStringLiteral("rentalCarText"), SVKFFFont::Bold, Metrics::textSize,
                                       QStringLiteral("Leiebil er bestilt")));
    layout->addWidget(m_rentalCarView);
    // Takes up surplus height, so the blocks stay at the top instead of spreading out.
    layout->addStretch(1);
}

} // namespace ck
