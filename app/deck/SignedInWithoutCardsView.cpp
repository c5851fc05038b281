#include "app/deck/SignedInWithoutCardsView.h"

#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "app/deck/CardCollectionLoginCell.h"

#include <platform/ui/Label.h>

#include <QPointer>
#include <QVBoxLayout>

namespace svk {

SignedInWithoutCardsView::SignedInWithoutCardsView(QWidget *parent)
    : QWidget(parent)
    , m_signOut(new ck::SVKFFPrimaryButton(QStringLiteral("Logg ut"), this))
{
    setObjectName(QLatin1String(OBJECT_NAME));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    layout->setSpacing(SPACING);
    layout->addStretch();
    platform::Label *heading = ck::makeKitLabel(this, ck::SVKFFFont::Bold.font(HEADING_SIZE), ck::SVKFFColor::darkBlue(),
                                                QStringLiteral("signedInHeading"));
    heading->setText(QStringLiteral("Du er logget inn"));
    heading->setTextAlignment(Qt::AlignHCenter);
    platform::Label *message = ck::makeKitLabel(this, ck::SVKFFFont::Regular.font(ck::kit::TextField::textSize),
                                                ck::SVKFFColor::darkText(), QStringLiteral("signedInMessage"));
    message->setText(QStringLiteral("Kortene dine kan ikke hentes akkurat nå. Vi prøver igjen av oss selv, "
                                    "og viser dem så snart de kommer."));
    message->setTextAlignment(Qt::AlignHCenter);
    m_signOut->setObjectName(QLatin1String(SIGN_OUT_BUTTON));
    layout->addWidget(heading);
    layout->addWidget(message);
    layout->addWidget(m_signOut);
    layout->addStretch();
    const QPointer<SignedInWithoutCardsView> self(this);
    connect(m_signOut, &QAbstractButton::clicked, this, [self] {
        if (self)
            CardCollectionLoginCell::signOut(self->window());
    });
}

} // namespace svk
