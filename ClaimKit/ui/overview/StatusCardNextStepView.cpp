/*
 * Stacks five labels top to bottom, once, in the constructor; nothing here changes them
 * afterwards. The heading and the next-step sentence get fixed texts, while the title, product
 * name and claim number are created without one, so whoever shows the card fills them through the
 * accessors.
 */
#include "ClaimKit/ui/overview/StatusCardNextStepView.h"

#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"

#include <QVBoxLayout>

namespace ck {

using Metrics = kit::StatusCard;

StatusCardNextStepView::StatusCardNextStepView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nextStepView"));
    auto *layout = new QVBoxLayout(this);
    // Without margins of its own the block lines up with the edges of whatever layout holds it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::spacing);
    // No member keeps this label, since its text never changes after this call; the layout leaves
    // it owned by this view.
    layout->addWidget(cardstyle::label(this, QStringLiteral("nextStepHeading"), SVKFFFont::Regular, Metrics::captionSize,
                                       QStringLiteral("Neste steg")));
    m_titleLabel = cardstyle::label(this, QStringLiteral("titleLabel"), SVKFFFont::Bold, Metrics::headingSize);
    m_productNameLabel = cardstyle::label(this, QStringLiteral("productNameLabel"), SVKFFFont::Regular, Metrics::textSize);
    m_claimNumberLabel = cardstyle::label(this, QStringLiteral("claimNumberLabel"), SVKFFFont::Regular, Metrics::textSize);
    m_nextStepDescriptionLabel = cardstyle::label(
        this, QStringLiteral("nextStepDescriptionLabel"), SVKFFFont::Regular, Metrics::textSize,
        QStringLiteral("Verkstedet tar kontakt med deg for å avtale reparasjon."));
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_productNameLabel);
    layout->addWidget(m_claimNumberLabel);
    layout->addWidget(m_nextStepDescriptionLabel);
}

} // namespace ck
