// The travel chat with the traveller's position. The position comes from a replayed NMEA file and,
// once the location manager has started, stays for the rest of the program: the tests without a
// position come first in this file, and no other file of this program starts locating.
#include "TravelTestSupport.h"

#include "../processguide/GuideCustomer.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/travel/PostSOSIncidentPickerCompoundChatEventStore.h"
#include "ClaimKit/travel/TIIncidentPickerChatEventStore.h"
#include "ClaimKit/travel/TIIntroContentProviderStore.h"
#include "ClaimKit/travel/TILocalChatDataEventStore.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"
#include "ClaimKit/travel/TravelCardData.h"

#include <platform/location/LocationManager.h>

#include <QRegularExpression>

using namespace ck;
using traveltest::TravelTest;

namespace travelchattest {

// Fixture for the tests that run the travel chat or single providers of its intro. The helpers
// build a new content store on the shared reporter for each question, so what one step passes to
// the next lies in the current report.
class TravelChat : public TravelTest {
protected:
    static void SetUpTestSuite()
    {
        TravelTest::SetUpTestSuite();
        // This only names the source of positions; locating starts with startMonitoring or with
        // the chat's own command. One test below swaps the file and puts this one back before it
        // ends.
        platform::LocationManager::setNmeaReplayFile(QStringLiteral(SVK_TRAVEL_FIXTURES "/maspalomas.nmea"));
    }

    // Can be called in each test that needs a position: once there is one, the wait finds its
    // condition met and returns at once. Without a position within kWaitMs it returns false.
    static bool locateTheTraveller()
    {
        // Set here and before monitoring starts, so that the result doesn't depend on a refusal
        // left by an earlier test.
        platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
        LocationManager::sharedManager().startMonitoring();
        return QTest::qWaitFor([] { return LocationManager::sharedManager().userLocation().has_value(); }, kWaitMs);
    }

    // Where the provider of `eventId` sends the chat before the event is shown (none: nowhere else).
    static std::optional<QString> redirectOf(const char *eventId)
    {
        // Two levels of optional: the outer one tells whether the callback has come, the inner one
        // whether it named another event. With a single level, "no redirect" would look like "no
        // answer yet" and the wait would run out.
        std::optional<std::optional<QString>> target;
        TIIntroContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider(eventId)->redirectEventId(
            [&](bool redirect, std::optional<QString> id) { target = redirect ? id : std::nullopt; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return target.has_value(); }, kWaitMs));
        // A timeout gives nullopt as well, but the expectation above has already failed the test
        // by then.
        return target.value_or(std::nullopt);
    }

    static EmbedableContentPtr contentOf(const char *eventId)
    {
        EmbedableContentPtr prepared;
        // A separate flag, because null is a valid answer: a provider with nothing to show passes
        // null content, as q5 does for an empty list of services.
        bool done = false;
        TIIntroContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider(eventId)->prepareContent([&](EmbedableContentPtr content, OptionalError) {
            prepared = std::move(content);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        return prepared;
    }

    // Keeps the order of the services, so comparing the names also checks the sorting.
    static QStringList names(const std::vector<TIEmergencyService> &services)
    {
        QStringList result;
        for (const auto &service : services)
            result << service.name;
        return result;
    }

    // Puts the report where the chat would have it after the customer asked for emergency help and
    // chose a kind of service, without running the chat. The report is shared with the reporter,
    // so providers see later changes made through the returned pointer.
    std::shared_ptr<TIGenericReport> reportLookingFor(qint64 typeId, const QString &name)
    {
        auto report = startEmergencyHelp();
        report->selectedEmergencyServiceType = ProviderType(typeId, name);
        return report;
    }

    // Takes the last request to the path of this guide, and gives an empty object when there was
    // none, which callers should check before reading the answers.
    QJsonObject createdIncidentBody() const
    {
        const QJsonArray created = requestsTo("/prosessguide/re/PG-RE110");
        return created.isEmpty() ? QJsonObject() : body(created.last());
    }
};

TEST_F(TravelChat, WithoutAPositionTheSuggestionAsksForOne)
{
    reportLookingFor(14, "Sykehus");
    EXPECT_EQ(redirectOf("q5"), QString("no-location"));
    // The missing position is noticed before the back end is asked, so no search goes out.
    EXPECT_TRUE(requestsTo("/sos/search/").isEmpty());
}

// Emergency help that finds no position sends the customer to the settings only when the location
// is not allowed. Allowed, with no position to be had (no position source), the chat says that it
// found none and offers to try again; trying again looks for the position anew, and once there is
// one the chat suggests the nearest service.
TEST_F(TravelChat, WithoutAPositionTheSettingsAreOfferedOnlyWhenTheLocationIsNotAllowed)
{
    // Asks for emergency help, starts locating and picks the kind with id 14: the shortest way to
    // the event that needs a position.
    const QStringList toTheSuggestion{"q1-a1", "q2-a2", "provider-14"};
    const auto said = [](const guidetest::GuideCustomer &customer) { return customer.transcript.join('\n').toStdString(); };

    platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::Denied);
    {
        ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
        guidetest::GuideCustomer customer(controller, toTheSuggestion);
        controller.start();
        // Getting stuck is the wanted end here: the script has no answer for the last actions
        // offered, so the transcript stops at them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, kWaitMs)) << said(customer);
        EXPECT_TRUE(customer.transcript.contains("bot no-location: Vi finner ikke hvor du er. Gi appen tilgang til posisjonen "
                                                 "din i innstillingene, og prøv igjen."))
            << said(customer);
        EXPECT_EQ(customer.transcript.last(), "offered no-location [location-go-to-settings,no-location-a2]");
    }

    // A replay file that doesn't exist stands for a device that may use the location but gets no
    // position.
    platform::LocationManager::setNmeaReplayFile(QStringLiteral(SVK_TRAVEL_FIXTURES "/no-such-position-source.nmea"));
    platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
    // With a single no-position-a1 in the script the customer tries again once and is then stuck
    // at the same offer for the second time.
    guidetest::GuideCustomer customer(controller, toTheSuggestion + QStringList{"no-position-a1"});
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, kWaitMs)) << said(customer);
    const QString notFound = "bot no-position: Vi fant ikke posisjonen din akkurat nå. Prøv igjen om litt.";
    const QString tryAgain = "offered no-position [no-position-a1,no-position-a2]";
    // The expected end of the transcript: the first miss, the new try and the second miss. {name}
    // appears unfilled because the transcript holds the text of the event, not the text with its
    // placeholders replaced.
    const QStringList retried{notFound, tryAgain, "customer: Prøv igjen",
                              "bot q4-fq1: Et øyeblikk, jeg ser etter {name} i nærheten av deg.", notFound, tryAgain};
    // Only as many lines as expected are taken from the end; what was said on the way there is not
    // compared.
    EXPECT_EQ(customer.transcript.mid(customer.transcript.size() - retried.size()), retried) << said(customer);
    EXPECT_FALSE(customer.transcript.join('\n').contains("location-go-to-settings")) << said(customer);
    EXPECT_TRUE(requestsTo("/sos/search/").isEmpty());

    // A position source now: trying again starts the updates, and the next try finds the position.
    platform::LocationManager::setNmeaReplayFile(QStringLiteral(SVK_TRAVEL_FIXTURES "/maspalomas.nmea"));
    customer.goOn({"no-position-a1"});
    // The position and the end of the retried step can come in either order, so both are awaited
    // before the transcript is judged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LocationManager::sharedManager().userLocation().has_value(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, kWaitMs)) << said(customer);
    if (customer.transcript.last() == tryAgain) { // the position came after the try had looked
        // One more try is enough, as the wait above made sure that the position is there by now.
        customer.goOn({"no-position-a1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, kWaitMs)) << said(customer);
    }
    EXPECT_EQ(customer.transcript.last(), "offered q5 [q5-a1,q5-a2]") << said(customer);
    // One search in all, however many tries it took: a try without a position sends none. The
    // coordinates appear in the path with two decimals.
    EXPECT_EQ(requestsTo("/sos/search/14/27.76/-15.57").size(), 1);
}

TEST_F(TravelChat, SuggestsTheNearestServiceOfTheChosenKind)
{
    ASSERT_TRUE(locateTheTraveller());
    auto report = reportLookingFor(14, "Sykehus");
    // Asking q5 for its redirect is also what runs the search and stores the services in the
    // report. No redirect means that q5 itself can be shown.
    EXPECT_EQ(redirectOf("q5"), std::nullopt);
    const QJsonArray searches = requestsTo("/sos/search/");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].toObject().value("path").toString(), "/ip-web/skader/sos/search/14/27.76/-15.57");
    // The sandbox lists Las Palmas first; the traveller is in Maspalomas.
    EXPECT_EQ(names(*report->fetchedEmergencyServices), (QStringList{"Hospiten Roca", "Hospital Universitario Dr. Negrín"}));

    // Reads the list stored by the redirect above, so the order of the two calls matters. The
    // suggestion is the first entry, the nearest one.
    auto suggestion = contentOf("q5");
    ASSERT_TRUE(suggestion && suggestion->travelCardData() && suggestion->travelCardData()->suggestedEmergencyService);
    EXPECT_EQ(suggestion->travelCardData()->suggestedEmergencyService->name, "Hospiten Roca");
    ASSERT_TRUE(suggestion->actionHandOffContent && suggestion->actionHandOffContent->size() == 1);
    // The button carries both the name for its text and the whole service for its command.
    const ActionHandOffContent &handOff = suggestion->actionHandOffContent->front();
    EXPECT_EQ(handOff.actionId, "q5-a1");
    EXPECT_EQ(handOff.embedableText, (PlaceholderMap{{"{name}", "Hospiten Roca"}}));
    // any_cast to a value throws unless the stored type matches exactly, so the hand-off has to
    // hold a TIEmergencyService and not a pointer to one.
    EXPECT_EQ(std::any_cast<TIEmergencyService>(handOff.commandHandOffAttributes).name, "Hospiten Roca");
    auto all = contentOf("q5-a2-fq1");
    ASSERT_TRUE(all && all->travelCardData() && all->travelCardData()->emergencyServices);
    // The follow-up to q5-a2 shows the whole stored list instead of the first entry alone.
    EXPECT_EQ(all->travelCardData()->emergencyServices->size(), 2u);
    auto kind = std::dynamic_pointer_cast<TextContent>(contentOf("q4-fq1"));
    ASSERT_TRUE(kind);
    // "Sykehus" becomes "sykehus" because the name lands in the middle of the sentence "jeg ser
    // etter {name} i nærheten av deg".
    EXPECT_EQ(kind->embedableText(), (PlaceholderMap{{"{name}", "sykehus"}}));

    // Broken entries are left out; what is left is ordered nearest first.
    useScenario("bad-providers");
    EXPECT_EQ(redirectOf("q5"), std::nullopt);
    EXPECT_EQ(names(*report->fetchedEmergencyServices), (QStringList{"Nær og uten adresse", "Langt unna"}));
    // An entry without phone numbers doesn't count as broken; it stays, with an empty list.
    EXPECT_TRUE(report->fetchedEmergencyServices->front().phoneNumbers.isEmpty());

    // Nothing found, or the search failed: the chat says so, and the earlier list stays.
    for (const char *scenario : {"no-providers", "search-fails"}) {
        useScenario(scenario);
        EXPECT_EQ(redirectOf("q5"), QString("no-emergency-providers")) << scenario;
        // Still the two services from bad-providers: neither an empty answer nor a failed search
        // overwrites the list.
        EXPECT_EQ(report->fetchedEmergencyServices->size(), 2u) << scenario;
    }
    report->fetchedEmergencyServices->clear();
    // With the list emptied there is no first service to suggest, so the content is null.
    EXPECT_FALSE(contentOf("q5"));
}

TEST_F(TravelChat, TheSmsConfirmationIsShownOnlyWhenTheSmsWasSent)
{
    auto report = reportLookingFor(10, "Lege");
    report->selectedEmergencyService = traveltest::service("Nær og uten adresse", 27.7615, -15.5735, std::nullopt);
    // The redirect of q6 sends the SMS. No redirect means that it went out and the confirmation
    // may be shown; a failed one leads to q6-sms-failed, as the end of this test shows.
    EXPECT_EQ(redirectOf("q6"), std::nullopt);
    const QJsonArray sent = requestsTo("/bekreft/");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toObject().value("method").toString(), "POST");
    // The phone number goes into the path with its country code, the plus sign unescaped.
    EXPECT_EQ(sent[0].toObject().value("path").toString(), "/ip-web/skader/sos/72380952/83027466/bekreft/+4791234567");
    const QJsonObject sms = body(sent[0]);
    EXPECT_EQ(sms.value("name").toString(), "Nær og uten adresse");
    EXPECT_TRUE(sms.value("address").isNull());
    EXPECT_EQ(sms.value("country").toString(), "Spania");
    EXPECT_EQ(sms.value("city").toString(), "Maspalomas");
    EXPECT_EQ(sms.value("phoneNumber").toString(), "+34928000000");
    auto confirmation = std::dynamic_pointer_cast<TextContent>(contentOf("q6"));
    ASSERT_TRUE(confirmation);
    // A missing address is null in the request body but an empty string in the chat text, where
    // the placeholder still has to be replaced.
    EXPECT_EQ(confirmation->embedableText(), (PlaceholderMap{{"{name}", "Nær og uten adresse"}, {"{address}", ""}}));

    // The failed-SMS event shows the same texts and sends nothing itself.
    EXPECT_EQ(redirectOf("q6-sms-failed"), std::nullopt);
    EXPECT_EQ(std::dynamic_pointer_cast<TextContent>(contentOf("q6-sms-failed"))->embedableText(), confirmation->embedableText());
    // Still the one request from q6, though q6-sms-failed was asked for both its redirect and its
    // content.
    EXPECT_EQ(requestsTo("/bekreft/").size(), 1);
    useScenario("sms-fails");
    EXPECT_EQ(redirectOf("q6"), QString("q6-sms-failed"));
}

TEST_F(TravelChat, PostSosPickingFollowsWhatTheIntroLeftInTheReport)
{
    // Lists the stores by identifier, in order, so that a comparison checks both the selection and
    // the sequence.
    auto storeKinds = [](const std::vector<ChatEventStorePtr> &stores) {
        QStringList kinds;
        for (const auto &store : stores)
            kinds << store->identifier();
        return kinds;
    };
    // No report: the date and the whole picker.
    PostSOSIncidentPickerCompoundChatEventStore fresh(IncidentReporter::currentReporter());
    EXPECT_EQ(storeKinds(fresh.eventStores), (QStringList{"ClaimKit.IncidentPickerDateChatEventStore", "ClaimKit.IncidentPickerChatEventStore"}));

    // Only the top level: the travel picker without its top-level question.
    startEmergencyHelp();
    // The stores were chosen when the object was built, before there was a report; refresh chooses
    // again from the report as it is now.
    fresh.refresh();
    ASSERT_EQ(storeKinds(fresh.eventStores), QStringList{"ClaimKit.TIIncidentPickerChatEventStore"});
    // The static cast relies on the assertion above, which has just confirmed the kind of the only
    // store.
    auto picker = std::static_pointer_cast<TIIncidentPickerChatEventStore>(fresh.eventStores.front());
    EXPECT_TRUE(picker->skipSubLevel);
    EXPECT_FALSE(TIIncidentPickerChatEventStore(IncidentReporter::currentReporter()).skipSubLevel);
    EXPECT_FALSE(picker->event("q1"));
    EXPECT_EQ(picker->events.front()->id, "q2");
    // Exactly one event fewer than in the full picker: q1 is gone and q2 is now the first.
    EXPECT_EQ(picker->events.size(), IncidentPickerChatEventStore(IncidentReporter::currentReporter()).events.size() - 1);

    // Both levels: nothing left to ask, which the walk reports.
    IncidentReporter::currentReporter().registerIncidentPickerChoice(IncidentPickerChoice::subLevel("RE110", "PG-RE110", "SYKDOM"));
    IncidentReporter::currentReporter().generateReportFromIncidentPickerChoices();
    std::optional<ChatEventStoreError> failure;
    // There is no refresh before this call, so initialize has to take in the changed report by
    // itself; the picker left from the previous step would otherwise still be there to start with.
    fresh.initialize([&](bool, std::optional<ChatEventStoreError> error) { failure = error; });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), "No initialStore to work with");

    // The claim details come after any top-level code; without a report, nothing.
    auto local = std::make_shared<TILocalChatDataEventStore>(IncidentReporter::currentReporter());
    bool initialised = false;
    local->initialize([&](bool success, std::optional<ChatEventStoreError>) { initialised = success; });
    EXPECT_TRUE(initialised);
    // The report has the sub level RE110 by now, yet the store is chosen by the top-level code
    // RE1000.
    EXPECT_EQ(storeKinds(local->eventStores), QStringList{"ClaimKit.RE1000ChatEventStore"});
    IncidentReporter::currentReporter().prepareForCreatingReport(traveltest::sandboxTravelRisc());
    auto empty = std::make_shared<TILocalChatDataEventStore>(IncidentReporter::currentReporter());
    std::optional<bool> outcome;
    // Having nothing to ask is a plain false without an error, unlike the compound store above,
    // which reports one.
    empty->initialize([&](bool success, std::optional<ChatEventStoreError> error) {
        EXPECT_FALSE(error);
        outcome = success;
    });
    EXPECT_EQ(outcome, false);
    EXPECT_TRUE(empty->eventStores.empty());
}

TEST_F(TravelChat, AWholeClaimWithEmergencyHelpAgainstTheSandbox)
{
    ASSERT_TRUE(locateTheTraveller());
    ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
    // The answers are used in order, and an id can return with another meaning in a later part of
    // the chat: the first q1-a1 asks for emergency help, the last one ends the chat. Entries with
    // = type in a text.
    guidetest::GuideCustomer customer(controller, QStringList{"q1-a1", "q2-a2", "provider-14", "q5-a1", "q6-a2", "RE110",
                                                              "SYKDOM_TYPE:AKUTT", "SYMPTOMER=Feber og magesmerter",
                                                              "BEHANDLINGSDATO-show-date-action", "INNLAGT:NEI", "q2-a1"}
                                                      + traveltest::kNoExpenses + QStringList{"q1-a1"});
    controller.start();
    // Waiting for either outcome lets a chat that gets stuck fail at once with its transcript
    // instead of using up the whole wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, kWaitMs)) << qPrintable(customer.transcript.join('\n'));
    ASSERT_FALSE(customer.stuck) << qPrintable(customer.transcript.join('\n'));
    const QStringList &transcript = customer.transcript;
    EXPECT_TRUE(transcript.contains("offered q4 [provider-14,provider-10,provider-12]")) << qPrintable(transcript.join('\n'));
    // The picker starts at the sub level, because emergency help has already put RE1000 into the
    // report.
    EXPECT_TRUE(transcript.contains("offered q2 [RE110,RE120]")) << qPrintable(transcript.join('\n'));
    EXPECT_TRUE(transcript.contains("card q1")) << qPrintable(transcript.join('\n'));

    // The back end got the search at the traveller's position, the SMS, the claim and the details.
    EXPECT_EQ(requestsTo("/sos/search/14/27.76/-15.57").size(), 1);
    ASSERT_EQ(requestsTo("/bekreft/+4791234567").size(), 1);
    EXPECT_EQ(body(requestsTo("/bekreft/").first()).value("name").toString(), "Hospiten Roca");
    const QJsonObject created = createdIncidentBody();
    ASSERT_FALSE(created.isEmpty()) << qPrintable(transcript.join('\n'));
    const QJsonObject answers = created.value("besvarelse").toObject();
    EXPECT_EQ(answers.value("hendelsekode").toString(), "RE1000");
    EXPECT_EQ(answers.value("ulykkeskode").toString(), "RE110");
    EXPECT_EQ(answers.value("ulykkesgruppe").toString(), "SYKDOM");
    // Nobody asked for a date in this run: q1-a1 set the incident date to the current time. The
    // comparison therefore takes the date of the day the test runs.
    EXPECT_EQ(answers.value("skadedato").toString(), QDate::currentDate().toString(Qt::ISODate));
    const QJsonArray guideAnswers = answers.value("answers").toArray();
    ASSERT_EQ(guideAnswers.size(), 4) << qPrintable(QJsonDocument(created).toJson());
    EXPECT_EQ(guideAnswers[0].toObject().value("questionCode").toString(), "SYKDOM_TYPE");
    // The id of the action and the value sent differ: choosing SYKDOM_TYPE:AKUTT sends
    // AKUTT_SYKDOM.
    EXPECT_EQ(guideAnswers[0].toObject().value("values").toArray(), QJsonArray{"AKUTT_SYKDOM"});
    EXPECT_EQ(guideAnswers[1].toObject().value("values").toArray(), QJsonArray{"Feber og magesmerter"});
    EXPECT_EQ(guideAnswers[2].toObject().value("values").toArray(), QJsonArray{"2024-03-09"});
    EXPECT_EQ(guideAnswers[3].toObject().value("questionCode").toString(), "INNLAGT");
    int detailRequests = 0;
    // The pattern allows exactly one path segment after the customer number, so the search and SMS
    // requests, which have sos in that place, are not counted.
    for (const auto &entry : backEndRequests())
        detailRequests += QRegularExpression("^/ip-web/skader/72380952/[^/]+$").match(entry.toObject().value("path").toString()).hasMatch();
    EXPECT_EQ(detailRequests, 1);

    // The report that was saved still knows the emergency help chosen before the picking.
    auto report = std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport());
    ASSERT_TRUE(report && report->createdIncidentResponse);
    ASSERT_TRUE(report->selectedEmergencyService);
    EXPECT_EQ(report->selectedEmergencyService->name, "Hospiten Roca");
    // The services were chosen before the picker settled the sub level, so that step must carry
    // them over into the report that is saved.
    EXPECT_EQ(report->selectedEmergencyServiceType->id, 14);
}

TEST_F(TravelChat, DemoModeRunsTheSameClaimWithoutTheBackEnd)
{
    // Set before the chat starts, so that the first request already stays away from the back end.
    // The position is still needed, as q5 is reached here too.
    host->demo = true;
    ASSERT_TRUE(locateTheTraveller());
    ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
    guidetest::GuideCustomer customer(controller, QStringList{"q1-a1", "q2-a2", "provider-10", "q5-a1", "q6-a2", "RE110",
                                                              "SYKDOM_TYPE:AKUTT", "SYMPTOMER=Feber",
                                                              "BEHANDLINGSDATO-show-date-action", "INNLAGT:JA", "q2-a1"}
                                                      + traveltest::kNoExpenses + QStringList{"q1-a1"});
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, kWaitMs)) << qPrintable(customer.transcript.join('\n'));
    ASSERT_FALSE(customer.stuck) << qPrintable(customer.transcript.join('\n'));
    EXPECT_TRUE(backEndRequests().isEmpty());
    auto report = std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport());
    // The response to the created incident is there although nothing was sent, so the chat can go
    // on to its end as it does with a back end.
    ASSERT_TRUE(report && report->createdIncidentResponse && report->selectedEmergencyService);
    EXPECT_EQ(report->selectedEmergencyService->name, "Clínica Dental y Médica Noruega");
}

TEST_F(TravelChat, WithoutEmergencyHelpTheChatAsksForTheDateAndTheWholeIncident)
{
    ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
    // q1-a2 declines emergency help. The q1-a1 after it answers the date question, and RE1000 and
    // RE120 answer the two levels of the picker.
    guidetest::GuideCustomer customer(controller, QStringList{"q1-a2", "q1-a1", "RE1000", "RE120", "INNLEGGELSE_ARSAK:SKADE",
                                                              "SYKEHUS_NAVN=Hospiten Roca", "INNLAGT_DATO-show-date-action",
                                                              "UTSKREVET:JA", "HJEMTRANSPORT:NEI", "q2-a1"}
                                                      + traveltest::kNoExpenses + QStringList{"q1-a1"});
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, kWaitMs)) << qPrintable(customer.transcript.join('\n'));
    ASSERT_FALSE(customer.stuck) << qPrintable(customer.transcript.join('\n'));
    // Here the top-level question is asked, since no intro answer has filled in the code.
    EXPECT_TRUE(customer.transcript.contains("offered q1 [RE1000,RE2000,RE3000,q1-a1]")) << qPrintable(customer.transcript.join('\n'));
    EXPECT_TRUE(requestsTo("/sos/").isEmpty());
    QJsonArray created;
    for (const auto &entry : requestsTo("/prosessguide/re/PG-RE120")) {
        // The path of the guide also receives requests that are not a POST, so only the POST is
        // counted as the created claim.
        if (entry.toObject().value("method").toString() == "POST")
            created.append(entry);
    }
    ASSERT_EQ(created.size(), 1);
    const QJsonObject answers = body(created[0]).value("besvarelse").toObject();
    EXPECT_EQ(answers.value("hendelsekode").toString(), "RE1000");
    EXPECT_EQ(answers.value("ulykkeskode").toString(), "RE120");
    auto report = std::dynamic_pointer_cast<TIGenericReport>(IncidentReporter::currentReporter().currentReport());
    ASSERT_TRUE(report && report->createdIncidentResponse);
    // Without emergency help no service may appear in the saved report.
    EXPECT_FALSE(report->selectedEmergencyService);
}

} // namespace travelchattest
