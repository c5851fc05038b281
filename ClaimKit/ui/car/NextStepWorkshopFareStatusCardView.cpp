/*
 * Shows the next-step values of a car claim as a card: the claim's texts on top, the workshop and
 * rental details below. The values come out of the chat content, are kept in m_dataSource and are
 * written to the labels of the two child views by refresh(), which also decides which parts are
 * visible. The height calculation runs the same refresh on a temporary card, so the measured
 * height follows the same visibility rules as the card on screen.
 */
#include "ClaimKit/ui/car/NextStepWorkshopFareStatusCardView.h"

#include "ClaimKit/ui/car/NextStepWorkshopFareDetailView.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"
#include "ClaimKit/ui/overview/StatusCardNextStepView.h"

#include <QVBoxLayout>

#include <algorithm>

namespace ck {

namespace {

using Metrics = kit::StatusCard;

// Null when there is no content, when the content is not car card data, or when that data has no
// next-step card. The returned pointer shares ownership, so the values stay alive with the card.
NextStepWorkshopFareStatusCardView::DataSource dataSourceOf(const EmbedableContentPtr &content)
{
    const CarCardData *card = content ? content->carCardData() : nullptr;
    return card ? card->nextStepCard : nullptr;
}

// The name alone decides: a workshop with an address but an empty name counts as not ordered.
bool hasWorkshop(const NextStepWorkshopFareStatusCardViewDataSource &values) { return !values.workshop().name.isEmpty(); }

} // namespace

NextStepWorkshopFareStatusCardView::NextStepWorkshopFareStatusCardView(QWidget *parent)
    : GenericMessageContentView(parent), m_nextStepView(new StatusCardNextStepView(this)),
      m_nextStepDetailView(new NextStepWorkshopFareDetailView(this))
{
    setObjectName(QStringLiteral("NextStepWorkshopFareStatusCardView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Metrics::padding, Metrics::padding, Metrics::padding, Metrics::padding);
    layout->setSpacing(Metrics::sectionSpacing);
    layout->addWidget(m_nextStepView);
    layout->addWidget(m_nextStepDetailView, 1);
}

void NextStepWorkshopFareStatusCardView::setDataSource(DataSource dataSource)
{
    m_dataSource = std::move(dataSource);
    refresh();
}

void NextStepWorkshopFareStatusCardView::refresh()
{
    if (!m_dataSource)
        return;
    m_nextStepView->titleLabel()->setText(m_dataSource->registrationNumber());
    m_nextStepView->productNameLabel()->setText(m_dataSource->productName());
    m_nextStepView->claimNumberLabel()->setText(m_dataSource->claimNumber());
    const CIPSVWorkshop workshop = m_dataSource->workshop();
    m_nextStepDetailView->workshopNameLabel()->setText(workshop.name);
    m_nextStepDetailView->workshopStreetAddressLabel()->setText(workshop.address);
    m_nextStepDetailView->workshopZIPAndCityLabel()->setText(workshop.zipCode + u' ' + workshop.city);
    // No workshop ordered: the card keeps the claim and leaves out the workshop and its promise
    // to call the customer.
    m_nextStepView->nextStepDescriptionLabel()->setVisible(hasWorkshop(*m_dataSource));
    m_nextStepDetailView->workshopView()->setVisible(hasWorkshop(*m_dataSource));
    m_nextStepDetailView->rentalCarView()->setVisible(m_dataSource->hasOrderedRental());
    // With a rental but no workshop the area stays, showing only the rental line. With neither it
    // is hidden as a whole, so the layout gives it no room or section spacing.
    m_nextStepDetailView->setVisible(hasWorkshop(*m_dataSource) || m_dataSource->hasOrderedRental());
}

void NextStepWorkshopFareStatusCardView::configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool)
{
    const DataSource source = dataSourceOf(content);
    if (source)
        setDataSource(source);
    else
        hide();
    // The values are shown without animation, so the card can report itself finished within this
    // same call.
    if (GenericMessageContentViewDelegate *listener = delegate())
        listener->genericMessageContentViewDidDisplayAllMessageLinesFor(*this, event);
}

qreal NextStepWorkshopFareStatusCardView::calculatedHeight(const ChatEventPtr &, const EmbedableContentPtr &content,
                                                           qreal constrainedWidth)
{
    // The fixed height is the card with its workshop. Without one the card is as high as the
    // lines it keeps, measured on a card of its own with the same values.
    const DataSource source = dataSourceOf(content);
    if (!source || hasWorkshop(*source))
        return Metrics::nextStepHeight;
    // The temporary card is never shown. Measuring it still works, because Qt layouts leave out
    // children hidden with setVisible(false) even when their parent is not on screen.
    NextStepWorkshopFareStatusCardView measured;
    measured.setDataSource(source);
    const int width = int(constrainedWidth);
    // Wrapped texts make the height depend on the width, and then the size hint alone would not
    // give the height at this width.
    const int height = measured.hasHeightForWidth() ? measured.heightForWidth(width) : measured.sizeHint().height();
    // The fixed height is also the upper limit: with a limit of 321, lines needing 180 give 180,
    // and lines needing 340 give 321.
    return std::min<qreal>(height, Metrics::nextStepHeight);
}

// Paints only the card's background. Qt draws the child views afterwards, on top of it.
void NextStepWorkshopFareStatusCardView::paintEvent(QPaintEvent *)
{
    cardstyle::paintCard(this, SVKFFColor::green());
}

} // namespace ck
