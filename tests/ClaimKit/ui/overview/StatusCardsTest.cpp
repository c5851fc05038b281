/*
 * Feeds fixed claim data to the two status cards and to the chat row that hosts them, and reads
 * back texts, visibility, heights and delegate calls. The helpers wrap a data source in car or
 * travel content and build an event that names the card's view. The card tests pass both straight
 * to configure, after setting any delegate, because the finish is expected to be reported by the
 * time configure returns. The row tests hang a provider on the event instead and run the event
 * loop until the last expected call has come. One listener counts finishes, the other keeps the
 * order of a row's calls.
 */
#include "Screenshots.h"

#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"
#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/ui/car/NextStepWorkshopFareDetailView.h"
#include "ClaimKit/ui/car/NextStepWorkshopFareStatusCardView.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "ClaimKit/ui/chat/StatusCardTableViewCell.h"
#include "ClaimKit/ui/chat/StatusCardTableViewCellDelegate.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"
#include "ClaimKit/ui/overview/StatusCardNextStepView.h"
#include "ClaimKit/ui/travel/TravelInsuranceSummaryCardView.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ck;

namespace {

class NextStep final : public NextStepWorkshopFareStatusCardViewDataSource {
public:
    // The defaults describe a claim with a workshop in Oslo, so a test names just what it varies.
    explicit NextStep(bool rental, QString city = QStringLiteral("Oslo"), bool withWorkshop = true)
        : m_rental(rental), m_city(std::move(city)), m_withWorkshop(withWorkshop)
    {
    }
    QString registrationNumber() const override { return QStringLiteral("EL 12345"); }
    QString productName() const override { return QStringLiteral("Vogn Topp"); }
    QString claimNumber() const override { return QStringLiteral("72380951,4"); }
    CIPSVWorkshop workshop() const override
    {
        // The interface returns a plain value, so a claim without a workshop order answers with an
        // empty workshop, and the card has to recognise it by its contents.
        if (!m_withWorkshop)
            return {};
        // The stray blanks make trimming visible: " 0580", a joining blank and "Oslo " must come
        // out as " 0580 Oslo ", and a card that tidied either part would give a shorter line.
        return {"7", "Byens Bilverksted", "Verkstedveien 2", " 0580", m_city + QStringLiteral(" "), "22000000"};
    }
    bool hasOrderedRental() const override { return m_rental; }

private:
    bool m_rental;
    QString m_city;
    bool m_withWorkshop;
};

// Payment and time are bare numbers, to which the card adds the unit, so "1460" is shown as "1460
// kr". Both are given for a claim that is not approved too, so an empty payment label there is the
// card's own choice and not a lack of data.
class TravelSummary final : public TravelInsuranceSummaryCardDataSource {
public:
    TravelSummary(bool approved, QString claimNumber) : m_approved(approved), m_claimNumber(std::move(claimNumber)) {}
    QString paymentValue() const override { return QStringLiteral("1460"); }
    QString processingTime() const override { return QStringLiteral("1,6"); }
    bool approved() const override { return m_approved; }
    QString claimNumber() const override { return m_claimNumber; }

private:
    bool m_approved;
    QString m_claimNumber;
};

EmbedableContentPtr nextStepContent(bool rental)
{
    // Just the next-step values are filled in. The content shares ownership of the data source, so
    // a card can still read it after this helper has returned.
    CarCardData card;
    card.nextStepCard = std::make_shared<NextStep>(rental);
    return std::make_shared<CarCardContent>(std::move(card));
}

// The claim number is present for an approved claim as well, which lets a test show that the card
// then leaves it out.
EmbedableContentPtr travelContent(bool approved, const QString &claimNumber = QStringLiteral("72380952,2"))
{
    TravelCardData card;
    card.summaryCard = std::make_shared<TravelSummary>(approved, claimNumber);
    return std::make_shared<TravelCardContent>(std::move(card));
}

// The content identifier is the name by which the row finds the card to build. No provider is
// attached here: a test that needs one sets it on the event before it configures the row.
ChatEventPtr cardEvent(const QString &view)
{
    auto event = std::make_shared<ChatEvent>();
    event->id = QStringLiteral("end-of-chat-status-card");
    event->presentation = ChatEventPresentationType::StatusCard;
    event->contentIdentifier = view;
    return event;
}

// Hears what a card tells its cell.
class CardListener final : public GenericMessageContentViewDelegate {
public:
    // A count rather than a flag, so that a second report would show, and so that two cards can
    // share one listener.
    int finished = 0;
    void genericMessageContentViewDidDisplayFirstMessageLineFor(GenericMessageContentView &, const ChatEventPtr &) override {}
    void genericMessageContentViewDidDisplayAllMessageLinesFor(GenericMessageContentView &, const ChatEventPtr &) override
    {
        ++finished;
    }
    // Completes at once whatever the duration, so a card that waits for the typing animation goes
    // on within the same call and the tests need no timer.
    void animateBotTyping(double, std::function<void()> completion) override { completion(); }
};

// Records what a status-card row tells the chat table model, in order.
class RowListener final : public StatusCardTableViewCellDelegate {
public:
    // One word for each call in the order of arrival; comparing the whole list catches missing,
    // repeated and misplaced calls alike.
    QStringList calls;
    qreal height = 0;
    void statusCardTableViewCellDidFinishDisplaying(StatusCardTableViewCell &, const ChatEventPtr &) override
    {
        calls << "finished";
    }
    void statusCardTableViewCellWillPrepareEmbedableContentFor(StatusCardTableViewCell &, const ChatEventPtr &) override
    {
        calls << "will-prepare";
    }
    void statusCardTableViewCellRecievedFinalContentHeight(StatusCardTableViewCell &, qreal value) override
    {
        calls << "height";
        // Holds the latest height reported. Clearing the calls does not reset it, so a later pass
        // has to be judged by the calls.
        height = value;
    }
    void statusCardTableViewCellDidPrepareEmbedableContent(StatusCardTableViewCell &, const EmbedableContentPtr &,
                                                           const ChatEventPtr &) override
    {
        calls << "prepared";
    }
    void statusCardTableViewCellFailedToPrepareEmbedableContentWith(StatusCardTableViewCell &, const AnyError &,
                                                                    const ChatEventPtr &) override
    {
        calls << "failed";
    }
};

// Answers with the content it was given, or with an error when that is null. The completion runs
// exactly once, before prepareContent returns and on the caller's thread; moving the work to
// another thread is up to the caller.
class Provider final : public EmbedableContentProvider {
public:
    explicit Provider(EmbedableContentPtr content) : m_content(std::move(content)) {}
    void prepareContent(ContentCompletion completion) override
    {
        if (m_content)
            completion(m_content, std::nullopt);
        else
            completion(nullptr, EmbedableContentProviderError::failedToProvideContent(QStringLiteral("no claim")));
    }

private:
    EmbedableContentPtr m_content;
};

} // namespace

TEST(NextStepCard, ShowsTheClaimAndWorkshopAsGivenAndTheRentalCarOnlyWhenOrdered)
{
    for (const bool rental : {false, true}) {
        SCOPED_TRACE(rental);
        NextStepWorkshopFareStatusCardView card;
        CardListener listener;
        // Set before configure: nothing runs the event loop between configure and the check of the
        // count, so a delegate set later would miss the finish.
        card.setDelegate(&listener);
        card.resize(315, 321);
        card.show();
        card.configure(cardEvent(QStringLiteral("NextStepWorkshopFareStatusCardView")), nextStepContent(rental), true);
        EXPECT_EQ(card.nextStepView()->titleLabel()->text(), QStringLiteral("EL 12345"));
        EXPECT_EQ(card.nextStepView()->productNameLabel()->text(), QStringLiteral("Vogn Topp"));
        EXPECT_EQ(card.nextStepView()->claimNumberLabel()->text(), QStringLiteral("72380951,4"));
        EXPECT_EQ(card.nextStepDetailView()->workshopNameLabel()->text(), QStringLiteral("Byens Bilverksted"));
        EXPECT_EQ(card.nextStepDetailView()->workshopStreetAddressLabel()->text(), QStringLiteral("Verkstedveien 2"));
        // Zip code, one blank, city: nothing trimmed, no comma.
        EXPECT_EQ(card.nextStepDetailView()->workshopZIPAndCityLabel()->text(), QStringLiteral(" 0580 Oslo "));
        // In Qt a child counts as visible only while its parents are shown, so this check depends
        // on the card having been shown above.
        EXPECT_EQ(card.nextStepDetailView()->rentalCarView()->isVisible(), rental);
        EXPECT_EQ(listener.finished, 1);
        saveScreenshot(&card, rental ? QStringLiteral("next-step-card-rental") : QStringLiteral("next-step-card"));

        // A null data source leaves what is on screen.
        card.setDataSource(nullptr);
        EXPECT_EQ(card.nextStepView()->titleLabel()->text(), QStringLiteral("EL 12345"));
        // With no content to measure the height is the fixed 321, the same for a narrow card as
        // for a wide one.
        for (const qreal width : {200.0, 1000.0})
            EXPECT_EQ(card.calculatedHeight(nullptr, nullptr, width), 321);
    }
}

// Without a workshop order the card has no workshop to show, nor the workshop's promise to call;
// it is as high as what it shows (the fixed height is the card with a workshop), with the
// rental car when one was ordered.
TEST(NextStepCard, AClaimWithoutAWorkshopOrderLeavesTheWorkshopOutAndFitsWhatItShows)
{
    for (const bool rental : {false, true}) {
        SCOPED_TRACE(rental);
        CarCardData values;
        values.nextStepCard = std::make_shared<NextStep>(rental, QStringLiteral("Oslo"), false);
        const EmbedableContentPtr content = std::make_shared<CarCardContent>(std::move(values));
        // In a row of the chat, as the status-card cell holds it (a window of its own would keep
        // the card at its layout's minimum height).
        QWidget row;
        // The row is the card's Qt parent and deletes it at the end of the pass, so there is no
        // delete here.
        auto &card = *new NextStepWorkshopFareStatusCardView(&row);
        CardListener listener;
        card.setDelegate(&listener);
        // Asked before the card is configured, so the height has to come from the content passed
        // in and not from what the card shows at that moment.
        const qreal height = card.calculatedHeight(nullptr, content, 315);
        row.resize(315, int(height));
        card.setGeometry(0, 0, 315, int(height));
        row.show();
        card.configure(cardEvent(QStringLiteral("NextStepWorkshopFareStatusCardView")), content, true);
        EXPECT_TRUE(card.isVisible());
        EXPECT_EQ(card.nextStepView()->claimNumberLabel()->text(), QStringLiteral("72380951,4"));
        EXPECT_FALSE(card.nextStepDetailView()->workshopView()->isVisible()) << "heading and lines alike";
        EXPECT_FALSE(card.nextStepDetailView()->workshopNameLabel()->isVisible());
        EXPECT_FALSE(card.nextStepDetailView()->workshopZIPAndCityLabel()->isVisible());
        EXPECT_FALSE(card.nextStepView()->nextStepDescriptionLabel()->isVisible()) << "no workshop will call";
        EXPECT_EQ(card.nextStepDetailView()->rentalCarView()->isVisible(), rental);
        EXPECT_EQ(listener.finished, 1);

        // Measured: the last line shown ends one padding above the card's edge, give or take a point.
        QCoreApplication::processEvents();
        // The claim number is the lowest line once workshop and rental car are gone. The cast
        // gives both branches of the conditional the same pointer type.
        QWidget *last = rental ? card.nextStepDetailView()->rentalCarView()
                               : static_cast<QWidget *>(card.nextStepView()->claimNumberLabel());
        // The widget may sit several levels down, and its own y is relative to its direct parent,
        // so its bottom edge is mapped to the card. A label 20 points high that starts 250 points
        // down the card gives 270.
        const int lastBottom = last->mapTo(&card, QPoint(0, last->height())).y();
        // The padding check below would also pass for a card that spread its lines over the full
        // 321 points; this rules that out.
        EXPECT_LT(height, 321);
        EXPECT_NEAR(card.height() - lastBottom, kit::StatusCard::padding, 2) << "height " << height;
        saveScreenshot(&card, rental ? QStringLiteral("next-step-card-no-workshop-rental")
                                     : QStringLiteral("next-step-card-no-workshop"));
    }
}

TEST(TravelSummaryCard, ApprovedShowsThePaymentAndTimeOtherwiseTheClaimNumber)
{
    TravelInsuranceSummaryCardView approved;
    CardListener listener;
    approved.setDelegate(&listener);
    approved.resize(315, 500);
    approved.show();
    approved.configure(cardEvent(QStringLiteral("TravelInsuranceSummaryCardView")), travelContent(true), false);
    EXPECT_EQ(approved.paymentValueLabel()->text(), QStringLiteral("1460 kr"));
    EXPECT_EQ(approved.processingTimeLabel()->text(), QStringLiteral("1,6 sekunder"));
    EXPECT_TRUE(approved.acceptedClaimView()->isVisible());
    EXPECT_FALSE(approved.rejectedClaimView()->isVisible());
    // The data source does hold a claim number here, so the empty label shows that the card picks
    // its texts by the approval.
    EXPECT_TRUE(approved.caseNumberLabel()->text().isEmpty());
    EXPECT_EQ(listener.finished, 1);
    // The card keeps its 500 points; what it shows is spread over them, the handling time at the
    // foot instead of a blank lower half (measured: one padding from the edge, give or take a point).
    QCoreApplication::processEvents();
    saveScreenshot(&approved, QStringLiteral("travel-summary-approved"));
    const int timeBottom = approved.processingTimeLabel()->mapTo(&approved, QPoint(0, approved.processingTimeLabel()->height())).y();
    EXPECT_NEAR(approved.height() - timeBottom, kit::StatusCard::padding, 2);

    // The second pass has no claim number: the sentence then stays as it is and ends in the blank
    // after "er", with nothing put in its place.
    for (const QString &claimNumber : {QStringLiteral("72380952,2"), QString()}) {
        TravelInsuranceSummaryCardView registered;
        registered.resize(315, 500);
        registered.show();
        registered.configure(cardEvent(QStringLiteral("TravelInsuranceSummaryCardView")), travelContent(false, claimNumber),
                             false);
        EXPECT_EQ(registered.caseNumberLabel()->text(), QStringLiteral("Saken er registrert og skadenummeret ditt er ") + claimNumber);
        EXPECT_TRUE(registered.rejectedClaimView()->isVisible());
        EXPECT_FALSE(registered.acceptedClaimView()->isVisible());
        EXPECT_TRUE(registered.paymentValueLabel()->text().isEmpty());
        QCoreApplication::processEvents();
        if (!claimNumber.isEmpty())
            saveScreenshot(&registered, QStringLiteral("travel-summary-registered"));
        // Found by its object name; the assertion below stops the test before a missing widget
        // would be dereferenced.
        QWidget *text = registered.rejectedClaimView()->findChild<QWidget *>(QStringLiteral("rejectedText"));
        ASSERT_TRUE(text);
        EXPECT_NEAR(registered.height() - text->mapTo(&registered, QPoint(0, text->height())).y(), kit::StatusCard::padding, 2);
        // The height stays 500 without content and at another width than the one shown.
        EXPECT_EQ(registered.calculatedHeight(nullptr, nullptr, 200), 500);
    }
}

// Content a card cannot show (none, another card's values, text) hides the card; it still
// reports that it has finished, or the chat would wait for it for ever.
TEST(StatusCards, ContentTheyCannotShowHidesThemAndTheChatGoesOn)
{
    CarCardData anotherCard;
    // This is car content like the next-step card's own, but with the next-step values left unset.
    // A card that looked at the content's type alone would accept it, so it has to check for its
    // own values as well.
    anotherCard.suggestedWorkshop = CIPSVWorkshop{};
    const std::vector<EmbedableContentPtr> unsuitable{nullptr, std::make_shared<TextContent>(std::nullopt, std::nullopt),
                                                      std::make_shared<CarCardContent>(anotherCard)};
    for (const auto &content : unsuitable) {
        NextStepWorkshopFareStatusCardView nextStep;
        TravelInsuranceSummaryCardView travel;
        CardListener listener;
        nextStep.setDelegate(&listener);
        travel.setDelegate(&listener);
        // Shown first, because a widget that was never shown is not visible anyway and the checks
        // below would then prove nothing.
        nextStep.show();
        travel.show();
        nextStep.configure(cardEvent(QStringLiteral("NextStepWorkshopFareStatusCardView")), content, true);
        travel.configure(cardEvent(QStringLiteral("TravelInsuranceSummaryCardView")), content, true);
        EXPECT_FALSE(nextStep.isVisible());
        EXPECT_FALSE(travel.isVisible());
        // Both cards report to the same listener, so two means one finish from each.
        EXPECT_EQ(listener.finished, 2);
    }
    // Each card takes the other's values as unsuitable.
    NextStepWorkshopFareStatusCardView nextStep;
    nextStep.show();
    nextStep.configure(cardEvent(QStringLiteral("NextStepWorkshopFareStatusCardView")), travelContent(true), true);
    EXPECT_FALSE(nextStep.isVisible());
    TravelInsuranceSummaryCardView travel;
    travel.show();
    travel.configure(cardEvent(QStringLiteral("TravelInsuranceSummaryCardView")), nextStepContent(true), true);
    EXPECT_FALSE(travel.isVisible());
}

// The row prepares the card's content off the main thread, then reports in order: before the
// provider, the content, the row height (card height + 5 + 34), and the card's finish.
TEST(StatusCardRow, PreparesContentMeasuresOnceAndReportsInOrder)
{
    struct Case {
        const char *view;
        EmbedableContentPtr content;
        qreal rowHeight;
    };
    // The expected row heights are the fixed card heights plus 39 points: 321 + 39 = 360 for the
    // car card and 500 + 39 = 539 for the travel card.
    for (const Case &c : {Case{"NextStepWorkshopFareStatusCardView", nextStepContent(false), 360},
                          Case{"TravelInsuranceSummaryCardView", travelContent(true), 539}}) {
        SCOPED_TRACE(c.view);
        StatusCardTableViewCell cell;
        RowListener listener;
        cell.setDelegate(&listener);
        cell.resize(375, int(c.rowHeight));
        auto event = cardEvent(QString::fromLatin1(c.view));
        event->embedableContentProvider = std::make_shared<Provider>(c.content);
        cell.configure(event);
        // Waits for the last call of the sequence, so the earlier ones are in the list by the time
        // it is compared. The wait runs the event loop, which lets results from the other thread
        // reach the row.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.calls.contains("finished"); }, 5000));
        EXPECT_EQ(listener.calls, (QStringList{"will-prepare", "prepared", "height", "finished"}));
        EXPECT_EQ(listener.height, c.rowHeight);

        // Shown again with its content and height kept: one pass, nothing prepared or measured.
        listener.calls.clear();
        // The listener merely records and stores nothing in the event, so the test itself puts in
        // the content, the height and the mark of a first display.
        event->embedableContent = c.content;
        event->contentHeight = c.rowHeight;
        event->isDisplayedOnce = true;
        cell.prepareForReuse();
        // Reuse has to drop the old card, so the next configure builds one afresh from the kept
        // content.
        EXPECT_FALSE(cell.genericMessageContentView()->contentView());
        cell.configure(event);
        // Compared without waiting: with content and height at hand, the row must finish before
        // configure returns.
        EXPECT_EQ(listener.calls, QStringList{"finished"});
    }
}

TEST(StatusCardRow, AFailingProviderIsReportedOnceAndNothingElse)
{
    StatusCardTableViewCell cell;
    RowListener listener;
    cell.setDelegate(&listener);
    cell.resize(375, 360);
    auto event = cardEvent(QStringLiteral("NextStepWorkshopFareStatusCardView"));
    // A provider without content completes with an error, which must end the sequence: no height
    // and no finish may follow "will-prepare".
    event->embedableContentProvider = std::make_shared<Provider>(nullptr);
    cell.configure(event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.calls.contains("failed"); }, 5000));
    EXPECT_EQ(listener.calls, (QStringList{"will-prepare", "failed"}));

    // A card this build does not have fails the same way, instead of ending the app.
    listener.calls.clear();
    // This event has no provider either, and the row is expected to fail without announcing any
    // preparation, so "failed" stands alone in the list.
    cell.configure(cardEvent(QStringLiteral("NoSuchStatusCardView")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.calls.contains("failed"); }, 5000));
    EXPECT_EQ(listener.calls, QStringList{"failed"});
}
