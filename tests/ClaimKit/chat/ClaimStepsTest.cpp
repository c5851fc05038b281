/*
 * Exercises the claim steps of the chat: collecting choices into a report, picking the date,
 * handing over to the web form, saving and showing the summary card. Nearly all of it works on the
 * one shared IncidentReporter, so each test first calls prepareForCreatingReport, then registers
 * choices, and only then generates a report or runs a provider. The small helpers run a provider
 * or command and return what its completion delivered. Without a framework delegate the code runs
 * in demo mode; a test that needs to see opened addresses installs a TestHost.
 */
#include "ChatTestSupport.h"
#include "RiscFixtures.h"
#include "../core/TestHost.h"

#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"

#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/travel/TIGenericReport.h"

#include <platform/notifications/NotificationCenter.h>

#include <gtest/gtest.h>

using namespace ck;
using chattest::RiscFixtures;

namespace claimstepstest {

// The reporter outlives each test, and its incident date even survives a new preparation, so a
// test must set whatever state it relies on.
IncidentReporter &reporter()
{
    return IncidentReporter::currentReporter();
}

// Counts "popToInsurancelistNotification" while it lives.
struct LeaveChatCounter {
    int count = 0;
    // The observer captures this, so it has to be removed before the counter goes away; the
    // destructor does that.
    platform::NotificationCenter::Token token = platform::NotificationCenter::defaultCenter().addObserver(
        FrameworkConfig::Notifications::popToInsurancelistNotification(), nullptr,
        [this](const platform::Notification &) { ++count; });
    ~LeaveChatCounter() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
};

struct Prepared {
    EmbedableContentPtr content;
    OptionalError error;
};

Prepared prepare(EmbedableContentProvider &provider)
{
    Prepared result;
    bool called = false;
    // The callback writes to locals by reference, so this helper fits only providers that complete
    // before prepareContent returns. The expectation below reports one that does not.
    provider.prepareContent([&](EmbedableContentPtr content, OptionalError error) {
        called = true;
        result = {content, error};
    });
    EXPECT_TRUE(called);
    return result;
}

// Keeps "never completed" apart from "completed with failure": called stays false in the first
// case, while success is false in both.
struct Ran {
    bool called = false;
    bool success = false;
    OptionalError error;
};

Ran run(ActionCommandProvider &command)
{
    Ran result;
    ButtonInputAction action;
    // Completion is not demanded here, unlike in prepare, because some commands leave or dial out
    // and never call back.
    command.execute(action, QVariant(), nullptr, [&](bool success, OptionalError error) {
        result = {true, success, error};
    });
    return result;
}

std::pair<bool, std::optional<QString>> redirect(EmbedableContentProvider &provider)
{
    // Starts as false with no id, so a provider that never answers looks the same as one that
    // declines to redirect.
    std::pair<bool, std::optional<QString>> answer;
    provider.redirectEventId([&](bool flag, std::optional<QString> id) { answer = {flag, id}; });
    return answer;
}

class ClaimSteps : public ::testing::Test {
protected:
    void SetUp() override { setFrameworkDelegate(nullptr); }
    // Drops a host that the test installed, so the next test starts in demo mode again.
    void TearDown() override { setFrameworkDelegate(nullptr); }
};

TEST_F(ClaimSteps, ReporterBuildsTheReportOfTheFirstTopLevelChoice)
{
    reporter().prepareForCreatingReport(RiscFixtures::carRisc());
    // A sub-level choice alone does not decide the kind of report, so generating one fails and
    // leaves no current report.
    reporter().registerIncidentPickerChoice(IncidentPickerChoice::subLevel("MV020", "PG", "G"));
    EXPECT_EQ(reporter().generateReportFromIncidentPickerChoices(), IncidentReporterError{});
    EXPECT_FALSE(reporter().currentReport());

    // The area is registered before any report exists; the reporter holds on to it and passes it
    // to the report generated below.
    reporter().registerOccDamagedCarArea(CarDamageArea{3, QRectF(0, 0, 10, 10)});
    reporter().registerIncidentPickerChoice(IncidentPickerChoice::topLevel("AR2000"));
    // The second top-level choice is recorded but does not change the kind: the first one, AR2000,
    // decides it.
    reporter().registerIncidentPickerChoice(IncidentPickerChoice::topLevel("AR9100"));
    ASSERT_FALSE(reporter().generateReportFromIncidentPickerChoices());
    auto report = std::dynamic_pointer_cast<AR2000Report>(reporter().currentReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->productCode(), QStringLiteral("mv"));
    EXPECT_EQ(report->damagedArea->id, 3);
    EXPECT_EQ(report->incidentPickerChoices.size(), 3u);
    // A choice made after the report was generated reaches both the report and the reporter, so
    // the two lists stay equal at four.
    reporter().registerIncidentPickerChoice(IncidentPickerChoice::topLevel("late"));
    EXPECT_EQ(report->incidentPickerChoices.size(), 4u);
    EXPECT_EQ(reporter().incidentPickerChoices().size(), 4u);

    // The payload reads the first choice of each level, whatever their order.
    auto payload = report->createIncidentRequestPayload();
    ASSERT_TRUE(payload);
    // The sub-level choice was registered first, yet AR2000 is read as the top-level code and
    // P-100 as the part, since each level is searched on its own.
    EXPECT_EQ(payload->topLevelIncidentPickerCode, QStringLiteral("AR2000"));
    EXPECT_EQ(payload->partRef, QStringLiteral("P-100"));
    EXPECT_EQ(payload->additionalPayloadParameters.value("regnr").toString(), QStringLiteral("AB12345"));

    const QDateTime date(QDate(2016, 5, 17), QTime(12, 0));
    reporter().registerIncidentDate(date);
    EXPECT_EQ(report->incidentDate, date);
    // A new preparation discards the report and the choices but keeps the incident date.
    reporter().prepareForCreatingReport(RiscFixtures::travelRisc());
    EXPECT_FALSE(reporter().currentReport());
    EXPECT_TRUE(reporter().incidentPickerChoices().empty());
    EXPECT_EQ(reporter().incidentDate(), date);
}

TEST_F(ClaimSteps, ReportKindFollowsTheCodeOrTheRisksCategory)
{
    struct Case {
        const char *code;
        bool travel;
        const char *productCode;
        bool car;
    };
    // A known code wins over the risk: AR9100 and GenericCI give the product code mv even for a
    // travel risk. Codes are case-sensitive, so ar1000 is unknown and falls back to the category
    // of the car risk, which gives mv but not a CIIncidentReportType.
    for (const Case &c : {Case{"AR9100", true, "mv", true}, Case{"RE1000", true, "re", false},
                          Case{"ar1000", false, "mv", false}, Case{"GenericCI", true, "mv", false}}) {
        // Both branches are cast to the base pointer because the conditional operator needs one
        // common type.
        reporter().prepareForCreatingReport(c.travel ? std::shared_ptr<Risc>(RiscFixtures::travelRisc())
                                                     : std::shared_ptr<Risc>(RiscFixtures::carRisc()));
        reporter().registerIncidentPickerChoice(IncidentPickerChoice::topLevel(QString::fromLatin1(c.code)));
        ASSERT_FALSE(reporter().generateReportFromIncidentPickerChoices());
        const auto report = reporter().currentReport();
        EXPECT_EQ(report->productCode(), QString::fromLatin1(c.productCode)) << c.code;
        EXPECT_EQ(dynamic_cast<CIIncidentReportType *>(report.get()) != nullptr, c.car) << c.code;
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<TIGenericReport>(createReport(IncidentReport::GenericTI)));
}

TEST(ClaimStepsDeathTest, BrokenPreconditionsEndTheProcess)
{
    // Preparing with null also clears any report left by another test, which the second death
    // check depends on.
    IncidentReporter::currentReporter().prepareForCreatingReport(nullptr);
    EXPECT_DEATH(incidentReportForPickerCode(QStringLiteral("RE1000"), nullptr), "IncidentReporter not prepeared with risc");
    EXPECT_DEATH(IncidentReporter::currentReporter().reportIncidentForCurrentReport([](bool, OptionalError) {}),
                 "No Report Type for Incidident Reporter to work with");
}

TEST_F(ClaimSteps, DateStepRedirectsDeprecatedProductsAndShowsTheDate)
{
    IncidentPickerDateContentProviderStore providers(IncidentReporter::currentReporter());
    auto first = providers.embedableContentProvider(QStringLiteral("q1"));
    ASSERT_TRUE(first);
    // Ids are matched exactly: another case, or a longer id that starts with q1, finds no provider
    // here.
    for (const char *id : {"Q1", "q1-a2", "q1-depricated"})
        EXPECT_FALSE(providers.embedableContentProvider(QString::fromLatin1(id))) << id;

    reporter().prepareForCreatingReport(nullptr);
    // With no risk at all the step redirects just as it does for the deprecated product below; an
    // ordinary car risk stays on the normal path.
    EXPECT_EQ(redirect(*first), std::make_pair(true, std::optional<QString>("q1-depricated")));
    reporter().prepareForCreatingReport(RiscFixtures::travelRisc(QStringLiteral("1270")));
    EXPECT_TRUE(redirect(*first).first);
    reporter().prepareForCreatingReport(RiscFixtures::carRisc());
    EXPECT_FALSE(redirect(*first).first);
    auto placeholders = std::dynamic_pointer_cast<TextContent>(prepare(*first).content)->embedableText();
    EXPECT_EQ(placeholders, (PlaceholderMap{{QString(), QString()}}));

    auto chosen = providers.embedableContentProvider(QStringLiteral("q1-a2-fq2"));
    // The date is written with a two-digit day and a Norwegian month name, so 5 March 2017 becomes
    // "05. mars 2017".
    for (auto [date, text] : {std::pair{QDate(2016, 5, 17), "17. mai 2016"}, std::pair{QDate(2017, 3, 5), "05. mars 2017"}}) {
        reporter().registerIncidentDate(QDateTime(date, QTime(10, 0)));
        auto content = std::dynamic_pointer_cast<TextContent>(prepare(*chosen).content);
        EXPECT_EQ(content->embedableText()->value(QStringLiteral("{incidentDate}")), QString::fromUtf8(text));
    }

    IncidentPickerDateActionCommandProviderStore commands(IncidentReporter::currentReporter());
    // The loop above left a date in 2017, so the comparison holds only if the command registers
    // the current time.
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_TRUE(run(*commands.actionCommandProvider(QStringLiteral("q1-a1"))).success);
    EXPECT_GE(reporter().incidentDate(), before);
}

TEST_F(ClaimSteps, WebClaimFormAndLeavingTheChat)
{
    IncidentPickerDateActionCommandProviderStore commands(IncidentReporter::currentReporter());
    auto web = commands.actionCommandProvider(QStringLiteral("q1-depricated-a1"));
    LeaveChatCounter leaving;

    reporter().prepareForCreatingReport(nullptr);
    // Without a risk the command completes with an error and the chat is not left.
    Ran noRisc = run(*web);
    ASSERT_TRUE(noRisc.called);
    EXPECT_FALSE(noRisc.success);
    EXPECT_EQ(noRisc.error->description(), QStringLiteral("No Risc to work with"));
    EXPECT_EQ(leaving.count, 0);

    reporter().prepareForCreatingReport(RiscFixtures::carRisc());
    // With a risk the command never completes; it announces that the chat is being left instead.
    EXPECT_FALSE(run(*web).called);
    EXPECT_EQ(leaving.count, 1) << "without a host the chat is still left";

    auto host = TestHost::install();
    EXPECT_FALSE(run(*web).called);
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(host->opened().size(), 1);
    EXPECT_EQ(host->opened().front().toString(),
              QStringLiteral("https://www.solvarkin.test/no/1/Din+side/forsikring/hjelp-og-skade/meld-skade/generell"
                             "?fnr=80001&rnr=2&kilde=s2000&wa_lt=lslogin_modul&wa_ln=ip_meld-skade#/reise-steg1"));
    EXPECT_EQ(leaving.count, 2);

    // Both call buttons (the picker's and the error step's) dial customer service and never complete.
    IncidentPickerActionCommandProviderStore::CallSolvarkinCommand pickerCall;
    ChatController::CallSolvarkinActionCommandProvider errorCall;
    EXPECT_FALSE(run(pickerCall).called);
    EXPECT_FALSE(run(errorCall).called);
    // Skips the web form's address at the front, leaving one call per button. Dialling does not
    // leave the chat, so the count stays at two.
    EXPECT_EQ(host->opened().mid(1), (QList<QUrl>{FrameworkConfig::SolvarkinCustomerCenter::callURL(),
                                                  FrameworkConfig::SolvarkinCustomerCenter::callURL()}));
    EXPECT_EQ(leaving.count, 2);

    // The last two stores are temporaries; the shared pointers in the list keep their commands
    // alive after the stores are gone.
    for (ActionCommandProviderPtr leave : {commands.actionCommandProvider(QStringLiteral("q1-depricated-a2")),
                                           SaveIncidentCommandProviderStore().actionCommandProvider(QStringLiteral("end-chat-action")),
                                           SummaryCommandProviderStore().actionCommandProvider(QStringLiteral("end-chat-action"))}) {
        ASSERT_TRUE(leave);
        EXPECT_TRUE(run(*leave).success);
    }
    // Two from the web form and one from each of the three commands above.
    EXPECT_EQ(leaving.count, 5);
    // Step ids need an exact match, so a capital letter, a shortened id or a trailing space finds
    // nothing.
    EXPECT_FALSE(SaveIncidentCommandProviderStore().actionCommandProvider(QStringLiteral("End-chat-action")));
    EXPECT_FALSE(SummaryCommandProviderStore().actionCommandProvider(QStringLiteral("end-chat")));
    EXPECT_FALSE(SaveIncidentContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider(QStringLiteral("Q2")));
    EXPECT_FALSE(SummaryContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider(QStringLiteral("end-of-chat-status-card ")));
}

TEST_F(ClaimSteps, SummaryCardNeedsACarReportWithItsClaim)
{
    SummaryContentProviderStore::IncidentReportedStatusCardProvider card(reporter());
    auto reason = [&] {
        Prepared prepared = prepare(card);
        return prepared.error ? prepared.error->description() : QString();
    };

    reporter().prepareForCreatingReport(RiscFixtures::carRisc());
    // A missing report and an AR9100 report give the same reason, since neither is a
    // CIIncidentInvolvingOnePartyReport.
    EXPECT_EQ(reason(), QStringLiteral("No CIIncidentInvolvingOnePartyReport to work with"));
    reporter().createReportWithPreparedRisc(IncidentReport::AR9100);
    EXPECT_EQ(reason(), QStringLiteral("No CIIncidentInvolvingOnePartyReport to work with"));

    // An AR2000 report passes the report check even with a travel risk, so this reaches the next
    // check, the one on the risk.
    reporter().prepareForCreatingReport(RiscFixtures::travelRisc());
    reporter().createReportWithPreparedRisc(IncidentReport::AR2000);
    EXPECT_EQ(reason(), QStringLiteral("Risc is not of type CIRisc."));

    reporter().prepareForCreatingReport(RiscFixtures::carRisc());
    reporter().createReportWithPreparedRisc(IncidentReport::AR1000);
    auto report = std::dynamic_pointer_cast<AR1000Report>(reporter().currentReport());
    // The card takes its claim number from this response, which is filled in by hand because
    // nothing is submitted here.
    report->createdIncidentResponse = CreatedIncidentResponse{"80001", "4", std::nullopt, "80001-4"};
    // No workshop ordered (another workshop chosen, or no workshop step): the card comes without one.
    {
        Prepared withoutWorkshop = prepare(card);
        ASSERT_FALSE(withoutWorkshop.error);
        ASSERT_TRUE(withoutWorkshop.content && withoutWorkshop.content->carCardData());
        auto source = withoutWorkshop.content->carCardData()->nextStepCard;
        ASSERT_TRUE(source);
        EXPECT_EQ(source->claimNumber(), QStringLiteral("80001-4"));
        EXPECT_TRUE(source->workshop().name.isEmpty());
    }
    // Set on the report after the card provider was made and used; the provider reads the reporter
    // anew each time, so the next card shows the workshop.
    report->selectedWorkshop = CIPSVWorkshop{"1", "Bilverksted AS", "Storgata 1", "0155", "Oslo", "22000000"};

    Prepared prepared = prepare(card);
    ASSERT_FALSE(prepared.error);
    auto component = prepared.content;
    ASSERT_TRUE(component && component->carCardData());
    EXPECT_FALSE(component->actionHandOffContent);
    auto source = component->carCardData()->nextStepCard;
    ASSERT_TRUE(source);
    EXPECT_EQ(source->registrationNumber(), QStringLiteral("AB12345"));
    EXPECT_EQ(source->productName(), QStringLiteral("Vogn Topp"));
    EXPECT_EQ(source->claimNumber(), QStringLiteral("80001-4"));
    EXPECT_EQ(source->workshop().name, QStringLiteral("Bilverksted AS"));
    EXPECT_FALSE(source->hasOrderedRental());
}

TEST_F(ClaimSteps, SaveStepReportsAFailedSubmissionAsItsOwnError)
{
    reporter().prepareForCreatingReport(RiscFixtures::carRisc());
    reporter().registerIncidentPickerChoice(IncidentPickerChoice::topLevel("AR2000"));
    ASSERT_FALSE(reporter().generateReportFromIncidentPickerChoices());
    SaveIncidentContentProviderStore::SaveIncident save(reporter());
    Prepared prepared = prepare(save); // no sub-level choice: nothing can be sent
    EXPECT_FALSE(prepared.content);
    EXPECT_EQ(prepared.error->description(), QStringLiteral("Unable to report incident"));

    // In demo mode (no host) the answer comes from the demo data.
    reporter().registerIncidentPickerChoice(IncidentPickerChoice::subLevel("MV020", "PG", "G"));
    // The same provider succeeds on a second try, because the late sub-level choice was added to
    // the report that already exists.
    prepared = prepare(save);
    EXPECT_FALSE(prepared.error);
    ASSERT_TRUE(reporter().currentReport()->createdIncidentResponse);
    EXPECT_EQ(reporter().currentReport()->createdIncidentResponse->insuranceNumber, QStringLiteral("80001"));

    SaveIncidentChatEventStore first(IncidentReporter::currentReporter());
    SaveIncidentChatEventStore second(IncidentReporter::currentReporter());
    // Emptying one store's actions leaves the other's untouched, so stores of the same type do not
    // share their list.
    first.actions.clear();
    EXPECT_FALSE(second.actions.empty());
    EXPECT_EQ(first.identifier(), QStringLiteral("ClaimKit.SaveIncidentChatEventStore"));
}

} // namespace claimstepstest
