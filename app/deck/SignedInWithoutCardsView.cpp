/*
 * Lays out a heading, a message, an activity indicator and a sign-out button in one column, and
 * keeps message and indicator in step with a single flag, m_failed. Only setFetchFailed changes
 * that flag. It, showEvent and hideEvent all end in runIndicator, which decides afresh from
 * visibility and flag, so the order in which they come does not matter.
 */
#include "app/deck/SignedInWithoutCardsView.h"

#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "app/deck/CardCollectionLoginCell.h"

#include <platform/ui/Label.h>
#include <platform/ui/NibRegistry.h>

#include <QPointer>
#include <QVBoxLayout>

namespace svk {

namespace {

// The kit's indicator lays itself out from its nib, which the claim screens register as they are
// installed; the deck may come first.
ck::SVKFFActivityIndicator *makeIndicator(QWidget *parent)
{
    if (!platform::NibRegistry::contains(QStringLiteral("SVKFFActivityIndicator")))
        ck::SVKFFActivityIndicator::registerNib();
    return new ck::SVKFFActivityIndicator(parent);
}

} // namespace

SignedInWithoutCardsView::SignedInWithoutCardsView(QWidget *parent)
    : QWidget(parent)
    , m_message(ck::makeKitLabel(this, ck::SVKFFFont::Regular.font(ck::kit::TextField::textSize), ck::SVKFFColor::darkText(),
                                 QLatin1String(MESSAGE)))
    , m_indicator(makeIndicator(this))
    , m_signOut(new ck::SVKFFPrimaryButton(QStringLiteral("Logg ut"), this))
{
    setObjectName(QLatin1String(OBJECT_NAME));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    layout->setSpacing(SPACING);
    // This stretch and the one after the button share the spare height, which keeps the column
    // vertically centred.
    layout->addStretch();
    platform::Label *heading = ck::makeKitLabel(this, ck::SVKFFFont::Bold.font(HEADING_SIZE), ck::SVKFFColor::darkBlue(),
                                                QStringLiteral("signedInHeading"));
    heading->setText(QStringLiteral("Du er logget inn"));
    heading->setTextAlignment(Qt::AlignHCenter);
    // Set here because m_failed starts as false: a first setFetchFailed(false) returns early and
    // would leave the message empty.
    m_message->setText(QString::fromUtf8(FETCHING_TEXT));
    m_message->setTextAlignment(Qt::AlignHCenter);
    m_indicator->setObjectName(QLatin1String(ACTIVITY_INDICATOR));
    // Shown only as it starts: a stand-in that first shows once a fetch has failed has none.
    m_indicator->hide();
    m_signOut->setObjectName(QLatin1String(SIGN_OUT_BUTTON));
    layout->addWidget(heading);
    layout->addWidget(m_message);
    layout->addWidget(m_indicator, 0, Qt::AlignHCenter);
    layout->addWidget(m_signOut);
    layout->addStretch();
    const QPointer<SignedInWithoutCardsView> self(this);
    connect(m_signOut, &QAbstractButton::clicked, this, [self] {
        // window() is asked for at the click, so a view moved to another window since its
        // construction passes the current one.
        if (self)
            CardCollectionLoginCell::signOut(self->window());
    });
}

void SignedInWithoutCardsView::setFetchFailed(bool failed)
{
    // A repeated report changes neither the text nor the indicator's run.
    if (failed == m_failed)
        return;
    m_failed = failed;
    m_message->setText(QString::fromUtf8(failed ? FAILED_TEXT : FETCHING_TEXT));
    runIndicator();
}

void SignedInWithoutCardsView::runIndicator()
{
    // On a hidden view setFetchFailed(false) changes the text but starts nothing; the next
    // showEvent does.
    if (isVisible() && !m_failed)
        m_indicator->startAnimating();
    else
        m_indicator->stopAnimating();
}

void SignedInWithoutCardsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks a widget visible before it delivers the show event, so isVisible() is already true
    // here.
    runIndicator();
}

void SignedInWithoutCardsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    runIndicator();
}

} // namespace svk
