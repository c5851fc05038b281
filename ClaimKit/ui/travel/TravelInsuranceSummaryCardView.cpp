/*
 * Builds a card with two alternative sections, one for an approved claim and one for a claim that
 * is not, and fills in whichever fits the data. The constructor creates both sections with their
 * fixed texts; configure() takes the data out of the chat content and passes it to
 * setDataSource(), whose refresh() switches the sections and writes the values. The delegate is
 * told at the end of configure(), and the height is a constant that does not depend on the
 * content.
 */
#include "ClaimKit/ui/travel/TravelInsuranceSummaryCardView.h"

#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"

#include <QVBoxLayout>

namespace ck {

namespace {

using Metrics = kit::StatusCard;

// The margins are zero because the card's outer layout already adds the padding. Constructing the
// layout with the section as parent installs it there and gives the section ownership.
QVBoxLayout *sectionLayout(QWidget *section)
{
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::spacing);
    return layout;
}

} // namespace

TravelInsuranceSummaryCardView::TravelInsuranceSummaryCardView(QWidget *parent) : GenericMessageContentView(parent)
{
    setObjectName(QStringLiteral("TravelInsuranceSummaryCardView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Metrics::padding, Metrics::padding, Metrics::padding, Metrics::padding);
    layout->setSpacing(Metrics::sectionSpacing);

    // Both sections are built once and kept, so refresh() need only switch visibility and set
    // texts; as children they are deleted with the card.
    m_acceptedClaimView = new QWidget(this);
    m_acceptedClaimView->setObjectName(QStringLiteral("acceptedClaimView"));
    QVBoxLayout *accepted = sectionLayout(m_acceptedClaimView);
    accepted->addWidget(cardstyle::label(m_acceptedClaimView, QStringLiteral("acceptedHeading"), SVKFFFont::Bold,
                                         Metrics::headingSize, QStringLiteral("Saken din er godkjent!")));
    accepted->addWidget(cardstyle::label(m_acceptedClaimView, QStringLiteral("acceptedText"), SVKFFFont::Regular,
                                         Metrics::textSize,
                                         QStringLiteral("Vi har behandlet skademeldingen din, og pengene er på vei til "
                                                        "kontoen din.")));
    // The card's fixed height is more than its lines need: the payout sits in the middle and the
    // handling time at the foot.
    accepted->addStretch(1);
    accepted->addWidget(cardstyle::label(m_acceptedClaimView, QStringLiteral("paymentCaption"), SVKFFFont::Regular,
                                         Metrics::captionSize, QStringLiteral("Utbetalt")));
    m_paymentValueLabel = cardstyle::label(m_acceptedClaimView, QStringLiteral("paymentValueLabel"), SVKFFFont::Bold,
                                           Metrics::amountSize);
    accepted->addWidget(m_paymentValueLabel);
    accepted->addStretch(1);
    accepted->addWidget(cardstyle::label(m_acceptedClaimView, QStringLiteral("processingTimeCaption"), SVKFFFont::Regular,
                                         Metrics::captionSize, QStringLiteral("Behandlingstid")));
    m_processingTimeLabel = cardstyle::label(m_acceptedClaimView, QStringLiteral("processingTimeLabel"), SVKFFFont::Bold,
                                             Metrics::titleSize);
    accepted->addWidget(m_processingTimeLabel);

    m_rejectedClaimView = new QWidget(this);
    m_rejectedClaimView->setObjectName(QStringLiteral("rejectedClaimView"));
    QVBoxLayout *rejected = sectionLayout(m_rejectedClaimView);
    rejected->addWidget(cardstyle::label(m_rejectedClaimView, QStringLiteral("rejectedHeading"), SVKFFFont::Bold,
                                         Metrics::headingSize, QStringLiteral("Takk for skademeldingen")));
    m_caseNumberLabel = cardstyle::label(m_rejectedClaimView, QStringLiteral("caseNumberLabel"), SVKFFFont::Regular,
                                         Metrics::textSize);
    // As above: the claim number in the middle, what happens next at the foot.
    rejected->addStretch(1);
    rejected->addWidget(m_caseNumberLabel);
    rejected->addStretch(1);
    rejected->addWidget(cardstyle::label(m_rejectedClaimView, QStringLiteral("rejectedText"), SVKFFFont::Regular,
                                         Metrics::textSize,
                                         QStringLiteral("Vi behandler saken så raskt vi kan, og tar kontakt med deg "
                                                        "hvis vi trenger flere opplysninger.")));

    // A hidden widget takes no room in a Qt layout, so the section that refresh() leaves visible
    // gets the whole inner height.
    layout->addWidget(m_acceptedClaimView, 1);
    layout->addWidget(m_rejectedClaimView, 1);
}

void TravelInsuranceSummaryCardView::setDataSource(DataSource dataSource)
{
    m_dataSource = std::move(dataSource);
    refresh();
}

void TravelInsuranceSummaryCardView::refresh()
{
    // setDataSource() has already replaced the stored source by now, so after a null one
    // dataSource() returns null while the earlier texts stay in place.
    if (!m_dataSource)
        return;
    if (m_dataSource->approved()) {
        m_rejectedClaimView->hide();
        m_acceptedClaimView->show();
        // The value is shown as supplied with the unit added: "1200" becomes "1200 kr".
        m_paymentValueLabel->setText(m_dataSource->paymentValue() + QStringLiteral(" kr"));
        m_processingTimeLabel->setText(m_dataSource->processingTime() + QStringLiteral(" sekunder"));
    } else {
        m_rejectedClaimView->show();
        m_acceptedClaimView->hide();
        // Just the section being shown is written; the labels of the hidden one keep their
        // previous text.
        m_caseNumberLabel->setText(QStringLiteral("Saken er registrert og skadenummeret ditt er ") + m_dataSource->claimNumber());
    }
}

void TravelInsuranceSummaryCardView::configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool)
{
    // The content, its travel data and the summary values can each be absent; these checks reduce
    // all three cases to an empty source, which hides the card.
    const TravelCardData *card = content ? content->travelCardData() : nullptr;
    const DataSource source = card ? card->summaryCard : nullptr;
    if (source)
        setDataSource(source);
    else
        hide();
    // Reported after the card has been filled or hidden, so the listener finds it in its new
    // state.
    if (GenericMessageContentViewDelegate *listener = delegate())
        listener->genericMessageContentViewDidDisplayAllMessageLinesFor(*this, event);
}

qreal TravelInsuranceSummaryCardView::calculatedHeight(const ChatEventPtr &, const EmbedableContentPtr &, qreal)
{
    // The width is ignored, so the stretches added in the constructor have to absorb whatever
    // height the texts leave over.
    return Metrics::travelSummaryHeight;
}

void TravelInsuranceSummaryCardView::paintEvent(QPaintEvent *)
{
    cardstyle::paintCard(this, SVKFFColor::yellow());
}

} // namespace ck
