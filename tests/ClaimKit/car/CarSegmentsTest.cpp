/*
 * Checks the car claim's chat steps one at a time, with no running chat: the tests ask the content
 * and command provider stores directly and compare what comes back, or what was written to the
 * report. The helpers turn the callback answers into plain values, with a marked starting value
 * for a call that was not answered. Most tests share state through
 * IncidentReporter::currentReporter(): cartest::reportFor puts a new report there, and the
 * providers read it when they are asked. A report must therefore be set up before its step is
 * asked, and a reference to an earlier report no longer reaches the current one.
 */
#include "CarFixtures.h"
#include "../core/TestHost.h"

#include "ClaimKit/car/AR1000ChatEventStore.h"
#include "ClaimKit/car/AR1000CommandProviderStore.h"
#include "ClaimKit/car/AR9000ChatEventStore.h"
#include "ClaimKit/car/AR9000CommandProviderStore.h"
#include "ClaimKit/car/AR9000ContentProviderStore.h"
#include "ClaimKit/car/AR9100ChatEventStore.h"
#include "ClaimKit/car/AR9100CommandProviderStore.h"
#include "ClaimKit/car/CIIntroChatEventStore.h"
#include "ClaimKit/car/CIIntroContentProviderStore.h"
#include "ClaimKit/car/CILocalChatDataEventStore.h"
#include "ClaimKit/car/CIMasterChatEventStore.h"
#include "ClaimKit/car/CIOrderWorkshopChatEventStore.h"
#include "ClaimKit/car/CIOrderWorkshopCommandProviderStore.h"
#include "ClaimKit/car/CIOrderWorkshopContentProviderStore.h"
#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/car/OCCDamageReportChatEventStore.h"
#include "ClaimKit/car/OCCDamageReportContentProviderStore.h"
#include "ClaimKit/car/OCCDamagedCarChatEventStore.h"
#include "ClaimKit/car/OCCDamagedCarContentProviderStore.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace ck;

namespace carsegmentstest {

// What prepareContent answered. The flag tells a provider that stayed silent from one that
// answered with neither content nor error.
struct Prepared {
    bool called = false;
    EmbedableContentPtr content;
    OptionalError error;
    QString reason() const { return error ? error->description() : QString(); }
    // The cast gives null both for missing content and for content that is not text, so either
    // yields an empty map and the caller's comparison fails without a null access.
    PlaceholderMap text() const
    {
        auto textContent = std::dynamic_pointer_cast<EmbedableTextContent>(content);
        return textContent && textContent->embedableText() ? *textContent->embedableText() : PlaceholderMap();
    }
};

// Providers of these steps complete on the main thread, at once when called there. A provider
// that a store does not have fails the test where it is asked for, and the helpers below hand back
// what an unanswered call would, so that the test goes on to its next check.
Prepared prepare(const EmbedableContentProviderPtr &provider)
{
    Prepared result;
    if (!provider) {
        ADD_FAILURE() << "no content provider";
        return result;
    }
    // The callback writes to a local by reference, so it has to run before this function returns.
    // A provider that completes later cannot be tested with this helper.
    provider->prepareContent([&](EmbedableContentPtr content, OptionalError error) { result = {true, content, error}; });
    return result;
}

// The pair is the flag, whether to skip the step, and the id of the event to go to instead.
std::pair<bool, std::optional<QString>> redirect(const EmbedableContentProviderPtr &provider)
{
    // The starting value carries a text no provider gives. A silent provider therefore differs
    // from a real "do not redirect", which is false with no id.
    std::pair<bool, std::optional<QString>> answer{false, QStringLiteral("not called")};
    if (!provider) {
        ADD_FAILURE() << "no content provider";
        return answer;
    }
    provider->redirectEventId([&](bool flag, std::optional<QString> id) { answer = {flag, id}; });
    return answer;
}

// Completions are counted, not just noted, because a command may rightly complete zero times (a
// call was dialled) and must not complete twice.
struct Ran {
    int calls = 0;
    bool success = false;
    OptionalError error;
    QString reason() const { return error ? error->description() : QString(); }
};

// Runs a command as if its button had been pressed. The hand-off stands for what the shown content
// passed along to the button, such as a phone number; by default it is empty.
Ran run(const ActionCommandProviderPtr &command, std::any handOff = {})
{
    Ran result;
    if (!command) {
        ADD_FAILURE() << "no command provider";
        return result;
    }
    ButtonInputAction action;
    action.commandHandOffAttributes = std::move(handOff);
    command->execute(action, QVariant(), nullptr, [&](bool success, OptionalError error) {
        // With several completions the last one's success and error are kept, and the count shows
        // that there was more than one.
        ++result.calls;
        result.success = success;
        result.error = error;
    });
    return result;
}

// Keeps the order of the list, so a comparison checks the sequence of the steps as well as which
// ones are there.
QStringList storeTypes(const std::vector<ChatEventStorePtr> &stores)
{
    QStringList names;
    for (const auto &store : stores)
        names << store->identifier();
    return names;
}

// Each test gets a newly installed host, and the framework delegate is cleared afterwards so that
// no test leaves its host to the next. The current reporter is not reset here, so a test that
// depends on a report sets one up itself.
class CarSegments : public ::testing::Test {
protected:
    void SetUp() override { host = TestHost::install(); }
    void TearDown() override { setFrameworkDelegate(nullptr); }
    std::shared_ptr<TestHost> host;
};

TEST_F(CarSegments, EveryCarScriptParsesAndCarriesTheIdsItsProvidersLookFor)
{
    // A reporter of its own, with no risc and no report: the stores must be able to build their
    // scripts before a claim has begun.
    IncidentReporter claim;
    // Events are ids that need a content provider, actions are ids that need a command provider.
    // Each is looked up both in the script and in the provider store, so renaming an id on one
    // side only is caught.
    const struct {
        std::shared_ptr<DefaultChatEventStoreType> store;
        QStringList events;
        QStringList actions;
    } cases[] = {
        {std::make_shared<CIIntroChatEventStore>(claim), {"q1", "q2"}, {}},
        {std::make_shared<OCCDamagedCarChatEventStore>(claim), {"q5"}, {}},
        {std::make_shared<OCCDamageReportChatEventStore>(claim), {"q3"}, {}},
        {std::make_shared<AR1000ChatEventStore>(claim), {"q1", "q3-a1-fq1"}, {"q1-a1", "q1-a2", "q1-a3", "q2-a1", "q2-a2"}},
        {std::make_shared<AR9000ChatEventStore>(claim), {"q1", "q2", "q2-a2-fq1", "q3"},
         {"q2-a1", "q3-a1", "q2-a3-fq1-a1"}},
        {std::make_shared<AR9100ChatEventStore>(), {}, {"q1-a2", "q3-a1"}},
        {std::make_shared<CIOrderWorkshopChatEventStore>(claim),
         {"q1", "q2", "q3", "q3-a2-fq1", "q4", "q4-no-workshop", "q4-no-rental", "q4-a1-fq1", "q4-a2-fq1"},
         {"q1-a2", "q1-a1-fq3-a1", "q1-a1-fq3-a2", "q1-a1-fq3-a2-fq1-a1", "q1-a1-fq3-a3-fq1-a1", "q4-a1", "q4-a2",
          "q4-no-workshop-a1", "q4-no-workshop-a2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.store->identifier().toStdString());
        for (const QString &id : c.events) {
            auto event = c.store->event(id);
            ASSERT_TRUE(event) << id.toStdString();
            EXPECT_TRUE(c.store->embedableContentProviderStore->embedableContentProvider(id)) << id.toStdString();
        }
        for (const QString &id : c.actions) {
            // Actions are searched in the store's list by the full id, because the answer may
            // belong to any event of the script.
            const bool listed = std::any_of(c.store->actions.begin(), c.store->actions.end(),
                                            [&](const ChatEventActionPtr &action) { return action->id == id; });
            EXPECT_TRUE(listed) << id.toStdString();
            EXPECT_TRUE(c.store->actionCommandProviderStore->actionCommandProvider(id)) << id.toStdString();
        }
        // Every shown row names its view; every modal event goes on by itself.
        for (const auto &event : c.store->events) {
            // A missing view name and an empty one count as the same failure, since value_or turns
            // the first into the second.
            EXPECT_FALSE(event->contentIdentifier.value_or(QString()).isEmpty()) << event->id.toStdString();
            if (event->presentationType() == ChatEventPresentationType::Modal) {
                EXPECT_TRUE(event->continuingEventId) << event->id.toStdString();
            }
        }
    }
    // Look-ups are exact.
    EXPECT_FALSE(AR9100CommandProviderStore().actionCommandProvider("Q1-a2"));
    // A trailing space is enough to miss: ids are not trimmed.
    EXPECT_FALSE(AR9100CommandProviderStore().actionCommandProvider("q3-a1 "));
    EXPECT_FALSE(AR9000ContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("Q1"));
    // This id is the beginning of "q1-a1-fq3-a3-fq1-a1", which does have a command, so the check
    // also shows that a look-up does not settle for a prefix.
    EXPECT_FALSE(CIOrderWorkshopCommandProviderStore(IncidentReporter::currentReporter()).actionCommandProvider("q1-a1-fq3-a3"));
    // The two photo steps must not answer for each other: "q5" belongs to the damaged car store
    // and "q3" to the damage report store.
    EXPECT_FALSE(OCCDamagedCarContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q3"));
    EXPECT_FALSE(OCCDamageReportContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q5"));
}

TEST_F(CarSegments, TheLocalStorePicksTheStepsOfTheIncident)
{
    // A null failure marks a code whose list is built. The last two rows both end with no stores
    // and differ only in the reason: "ar1000" is not matched because codes are case-sensitive,
    // while "GenericCI" fails later, for want of a first store.
    const struct {
        const char *code;
        QStringList stores;
        const char *failure;
    } cases[] = {
        {"AR1000", {"ClaimKit.ProcessguideChatEventStore", "ClaimKit.SaveIncidentChatEventStore", "ClaimKit.CIOrderWorkshopChatEventStore",
                    "ClaimKit.OCCDamageReportChatEventStore", "ClaimKit.SummaryChatEventStore"}, nullptr},
        {"AR2000", {"ClaimKit.ProcessguideChatEventStore", "ClaimKit.SaveIncidentChatEventStore", "ClaimKit.CIOrderWorkshopChatEventStore",
                    "ClaimKit.OCCDamageReportChatEventStore", "ClaimKit.SummaryChatEventStore"}, nullptr},
        {"AR9000", {"ClaimKit.AR9000ChatEventStore"}, nullptr},
        {"AR9100", {"ClaimKit.AR9100ChatEventStore"}, nullptr},
        {"ar1000", {}, "No eventStoresFromIncidentPickerTopLevelCode to work with"},
        {"GenericCI", {}, "No initial store to work with"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The report must be in place before initialize, which picks the list from the current
        // incident.
        cartest::reportFor(QString::fromLatin1(c.code));
        CILocalChatDataEventStore local(IncidentReporter::currentReporter());
        std::optional<ChatEventStoreError> failure;
        bool called = false;
        // The process guide's fetch has no back end here; only the list is checked for damage.
        local.initialize([&](bool, std::optional<ChatEventStoreError> error) {
            called = true;
            failure = error;
        });
        EXPECT_EQ(storeTypes(local.eventStores), c.stores);
        if (c.failure) {
            // Nothing waits here, so a failing code has to report its error before initialize
            // returns. Both asserts guard the reading of the reason below.
            ASSERT_TRUE(called);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->reason(), QString::fromLatin1(c.failure));
            EXPECT_FALSE(local.currentStore);
        }
    }
    // No report at all: no list.
    IncidentReporter::currentReporter().prepareForCreatingReport(cartest::carRisc());
    CILocalChatDataEventStore empty(IncidentReporter::currentReporter());
    std::optional<ChatEventStoreError> failure;
    empty.initialize([&](bool, std::optional<ChatEventStoreError> error) { failure = error; });
    ASSERT_TRUE(failure);
    // The same reason as for "ar1000": a missing report and an unmatched code end alike for the
    // caller.
    EXPECT_EQ(failure->reason(), QStringLiteral("No eventStoresFromIncidentPickerTopLevelCode to work with"));
}

TEST_F(CarSegments, InstalledCarFlowGivesCarChatsTheCarMasterStore)
{
    // The car flow has to be installed before the controller is asked, since the controller itself
    // is given only the risc and the reporter.
    installCarFlow();
    auto first = ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter());
    auto second = ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter());
    ASSERT_TRUE(std::dynamic_pointer_cast<CIMasterChatEventStore>(first));
    // Every chat needs a store of its own; a shared one would carry one chat's progress into the
    // next, even for the same risc and reporter.
    EXPECT_NE(first, second);
    EXPECT_EQ(storeTypes(first->eventStores), (QStringList{"ClaimKit.CIIntroChatEventStore",
                                                           "ClaimKit.IncidentPickerCompoundChatEventStore",
                                                           "ClaimKit.CILocalChatDataEventStore"}));
    // The second entry groups three steps into one segment. The damaged car photo comes between
    // the date and the choice of incident, and that order is part of the check.
    auto incident = std::dynamic_pointer_cast<CompoundChatEventStore>(first->eventStores[1]);
    EXPECT_EQ(storeTypes(incident->eventStores), (QStringList{"ClaimKit.IncidentPickerDateChatEventStore",
                                                              "ClaimKit.OCCDamagedCarChatEventStore",
                                                              "ClaimKit.IncidentPickerChatEventStore"}));
}

TEST_F(CarSegments, IntroAndPhotoMessages)
{
    auto &reporter = IncidentReporter::currentReporter();
    reporter.prepareForCreatingReport(cartest::carRisc());
    const auto greeting = prepare(CIIntroContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q1"));
    // The whole map is compared, so a placeholder too many fails just as a missing one does.
    EXPECT_EQ(greeting.text(), (PlaceholderMap{{"{firstName}", "Kari"}, {"{make}", "Volvo"}, {"{regNr}", "AB12345"}}));
    // One bullet line for each entry, joined by line breaks with none at the end. Duplicates stay:
    // A, B, B gives three lines. An empty list gives an empty text, not a lone bullet.
    EXPECT_EQ(includedCoverageText({"A", "B", "B"}), QStringLiteral("\u2022 A\n\u2022 B\n\u2022 B"));
    EXPECT_EQ(includedCoverageText({}), QString());
    // Without a risc there is no name or car to greet with, so the step must answer with an error,
    // not with unfilled placeholders.
    reporter.prepareForCreatingReport(nullptr);
    EXPECT_EQ(prepare(CIIntroContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q1")).reason(),
              QStringLiteral("IncidentReporter not prepeared with risc"));

    // No message from the back end: "Takk."; an empty one stays empty.
    cartest::reportFor("AR2000", "MV020");
    EXPECT_EQ(prepare(OCCDamageReportContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q3")).text().value("{message}"),
              QStringLiteral("Takk."));
    // Registering a null string still counts as having a message, so the fallback "Takk." must not
    // come back.
    dynamic_cast<CIDamageReport &>(*reporter.currentReport()).registerDamageReportMessage(QString());
    EXPECT_EQ(prepare(OCCDamageReportContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q3")).text().value("{message}"), QString());
    // A glass report is no CIDamageReport, and the step must say so, not fall back to "Takk." as
    // it does for a damage report without a message.
    cartest::reportFor("AR9000");
    EXPECT_EQ(prepare(OCCDamageReportContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q3")).reason(),
              QStringLiteral("No CIDamageReport to work with"));
    // This answer is registered on the reporter, not on a report, so it can be shown even with the
    // AR9000 report that "q3" just refused.
    reporter.registerOccDamagedCarResponse(QStringLiteral("Vi ser en bulk foran til venstre."));
    EXPECT_EQ(prepare(OCCDamagedCarContentProviderStore(IncidentReporter::currentReporter()).embedableContentProvider("q5")).text().value("{message}"),
              QStringLiteral("Vi ser en bulk foran til venstre."));
}

TEST_F(CarSegments, WorkshopOrderSkipsQuestionsTheCaseMakesPointless)
{
    // Built once and used for every report below, so the store must look up the current report at
    // each request and not hold on to one.
    const CIOrderWorkshopContentProviderStore store(IncidentReporter::currentReporter());
    auto report = cartest::reportFor("AR2000", "MV020");
    auto &order = dynamic_cast<CIPSVWorkshopOrderable &>(*report);
    const CIPSVRentalInfo rental{true, {{"P", "590"}}};
    // The last two columns are the expected redirects for "q3" (which workshop) and "q4" (rental
    // car). A flag of true with an id skips the question, false without an id asks it.
    const struct {
        const char *name;
        // Only an explicit false, or an empty list, skips the workshop question. A missing flag
        // does not count as no: with one workshop fetched, "q3" is still asked.
        std::optional<bool> choose;
        std::optional<std::vector<CIPSVWorkshop>> workshops;
        std::optional<CIPSVRentalInfo> rental;
        std::pair<bool, std::optional<QString>> q3;
        std::pair<bool, std::optional<QString>> q4;
    } cases[] = {
        {"no choice, three workshops", false, std::vector{cartest::workshop("1"), cartest::workshop("2"), cartest::workshop("3")},
         rental, {true, "q4-no-workshop"}, {false, std::nullopt}},
        {"choice, none offered", true, std::vector<CIPSVWorkshop>{}, rental, {true, "q4-no-workshop"}, {false, std::nullopt}},
        // The rental question without a workshop is skipped at once: the chat does not ask a
        // redirect target for its own redirect.
        {"no choice, no rental terms", false, std::vector<CIPSVWorkshop>{}, std::nullopt, {true, "q4-no-rental"}, {true, "q4-no-rental"}},
        {"no flag", std::nullopt, std::vector{cartest::workshop("1")}, rental, {false, std::nullopt}, {false, std::nullopt}},
        {"choice offered", true, std::vector{cartest::workshop("1")}, rental, {false, std::nullopt}, {false, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All three inputs are written in every round, so no case inherits a value from the one
        // before.
        order.chooseWorkshop = c.choose;
        order.fetchedWorkshops = c.workshops;
        order.fetchedRentalInfo = c.rental;
        EXPECT_EQ(redirect(store.embedableContentProvider("q3")), c.q3);
        EXPECT_EQ(redirect(store.embedableContentProvider("q4")), c.q4);
        // The variant without a workshop follows the same rule as "q4": it is skipped only when
        // there are no rental terms, as in the third case.
        EXPECT_EQ(redirect(store.embedableContentProvider("q4-no-workshop")), c.q4);
    }
    // The suggestion hands itself to "Ja, bruk {workshop}".
    order.fetchedWorkshops = std::vector{cartest::workshop("W-9")};
    const auto suggestion = prepare(store.embedableContentProvider("q3"));
    auto component = suggestion.content;
    ASSERT_TRUE(component && component->carCardData() && component->carCardData()->suggestedWorkshop);
    EXPECT_EQ(component->carCardData()->suggestedWorkshop->id, QStringLiteral("W-9"));
    // The button's label has its own placeholder, so the content must pass the name along under
    // the id of the action that shows it. Here "q3-a1" gets "Verksted W-9".
    ASSERT_TRUE(component->actionHandOffContent);
    EXPECT_EQ(component->actionHandOffContent->front().actionId, QStringLiteral("q3-a1"));
    EXPECT_EQ(component->actionHandOffContent->front().embedableText->value("{workshop}"), QStringLiteral("Verksted W-9"));
    // Workshops not fetched are different from none found. The suggestion then fails with a
    // reason, while the full list below still shows, with no entries.
    order.fetchedWorkshops.reset();
    EXPECT_EQ(prepare(store.embedableContentProvider("q3")).reason(), QStringLiteral("No workshops to work with"));
    const auto list = prepare(store.embedableContentProvider("q3-a2-fq1")).content;
    ASSERT_TRUE(list && list->carCardData() && list->carCardData()->workshops);
    EXPECT_TRUE(list->carCardData()->workshops->empty());
    // "{prefixHelperText}" is empty for MV020 only.
    EXPECT_EQ(prepare(store.embedableContentProvider("q1")).text().value("{prefixHelperText}"), QString());
    // This puts a new report in the reporter. From here on, the reference taken above belongs to
    // the old report and changes through it would not reach the store.
    cartest::reportFor("AR2000", "MV028");
    EXPECT_EQ(prepare(store.embedableContentProvider("q1")).text().value("{prefixHelperText}"),
              QStringLiteral("Håper det går bra med deg.\n"));
    // The same content was read as plain text just above, so it must be both: text with
    // placeholders and an image.
    auto image = std::dynamic_pointer_cast<EmbedableTextAndImageContent>(prepare(store.embedableContentProvider("q1")).content);
    ASSERT_TRUE(image && image->image());
    // A roadside report orders no workshop.
    cartest::reportFor("AR9100");
    EXPECT_EQ(prepare(store.embedableContentProvider("q4")).reason(), QStringLiteral("No CIPSVWorkshopOrderable to work with"));
}

TEST_F(CarSegments, AnswersRegisterOnTheReportAndCompleteOnce)
{
    const CIOrderWorkshopCommandProviderStore order(IncidentReporter::currentReporter());
    auto report = cartest::reportFor("AR9000");
    auto &orderable = dynamic_cast<CIPSVWorkshopOrderable &>(*report);
    // The count of one matters as much as the value: the chat goes on when the command completes,
    // so an answer has to complete exactly once.
    EXPECT_EQ(run(order.actionCommandProvider("q1-a1-fq3-a2")).calls, 1);
    EXPECT_FALSE(orderable.carDrivable);
    run(order.actionCommandProvider("q4-a1"));
    // The latest answer counts. This no leaves rentalCarNeeded false after the earlier "q4-a1",
    // and the yes that follows turns it on.
    run(order.actionCommandProvider("q4-no-workshop-a2"));
    EXPECT_FALSE(orderable.rentalCarNeeded);
    run(order.actionCommandProvider("q4-no-workshop-a1"));
    EXPECT_TRUE(orderable.rentalCarNeeded);
    // Crash answers need a collision report.
    const auto refused = run(AR1000CommandProviderStore(IncidentReporter::currentReporter()).actionCommandProvider("q1-a3"));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.reason(), QStringLiteral("No CICrashAccountable report to work with"));
    cartest::reportFor("AR9100");
    const auto noOrder = run(order.actionCommandProvider("q4-a1"));
    EXPECT_EQ(noOrder.calls, 1);
    EXPECT_EQ(noOrder.reason(), QStringLiteral("No CIPSVWorkshopOrderable report to work with"));
    cartest::reportFor("AR1000");
    // The two answers go through two separate store objects and still end on the same report: the
    // stores keep no answers themselves.
    run(AR1000CommandProviderStore(IncidentReporter::currentReporter()).actionCommandProvider("q1-a3"));
    run(AR1000CommandProviderStore(IncidentReporter::currentReporter()).actionCommandProvider("q2-a1"));
    const auto &crash = dynamic_cast<CICrashAccountable &>(*IncidentReporter::currentReporter().currentReport());
    EXPECT_EQ(crash.accountable, AccountableParty::Other);
    EXPECT_TRUE(crash.agreeable);
}

// A call is no answer: the chat hears nothing back and stays where the call was offered. A number
// that cannot be dialled fails the answer at once.
TEST_F(CarSegments, CallingAWorkshopDialsOnlyACheckedNumberAndAnswersNothing)
{
    // This store takes no reporter; the number to dial comes only from the button's hand-off.
    const AR9000CommandProviderStore store;
    // An opened address goes with zero completions, and a null one means that nothing may be
    // opened and the command completes once. Spaces are removed and a leading plus is kept, so
    // "+47 22 07 14 00" opens "tel:+4722071400". "22071400&body=x" is refused whole, not cut down
    // to its digits. The last two rows hand over nothing at all and a value that is not a QString.
    const struct {
        std::any handOff;
        int calls;
        const char *opened;
    } cases[] = {
        {QString("+47 22 07 14 00"), 0, "tel:+4722071400"},
        {QString("22071400"), 0, "tel:22071400"},
        {QString("22071400&body=x"), 1, nullptr},
        {QString(), 1, nullptr},
        {std::any(), 1, nullptr},
        {std::any(42), 1, nullptr},
    };
    for (const auto &c : cases) {
        // A new host in each round, so that the list of opened addresses holds this round's only.
        host = TestHost::install();
        const auto ran = run(store.actionCommandProvider("q2-a1"), c.handOff);
        EXPECT_EQ(ran.calls, c.calls);
        EXPECT_FALSE(ran.success);
        if (c.opened)
            EXPECT_EQ(host->opened(), QList<QUrl>{QUrl(QString::fromLatin1(c.opened))});
        else
            EXPECT_TRUE(host->opened().isEmpty());
    }
}

TEST_F(CarSegments, GlassStepsWithoutWorkshops)
{
    const AR9000ContentProviderStore store(IncidentReporter::currentReporter());
    auto report = cartest::reportFor("AR9000");
    auto &glass = dynamic_cast<AR9000Report &>(*report);
    EXPECT_EQ(prepare(store.embedableContentProvider("q2")).reason(), QStringLiteral("No fetched workshops to work with"));
    // An empty search fails at the suggestion too, where the chat's error step offers a call.
    glass.fetchedWorkshops = std::vector<CIPSVWorkshop>{};
    // An empty search must not skip the step: a redirect here would pass over the error that the
    // next check expects.
    EXPECT_EQ(redirect(store.embedableContentProvider("q2")).first, false);
    EXPECT_EQ(prepare(store.embedableContentProvider("q2")).reason(), QStringLiteral("No fetched workshops to work with"));
    EXPECT_EQ(prepare(store.embedableContentProvider("q3")).reason(), QStringLiteral("No workshop to work with"));
    // B is placed before A on purpose: the suggestion is the first workshop in the fetched order,
    // not the first by name or number.
    glass.fetchedWorkshops = std::vector{cartest::workshop("B", "111"), cartest::workshop("A", "222")};
    EXPECT_EQ(redirect(store.embedableContentProvider("q2")).first, false);
    auto suggested = prepare(store.embedableContentProvider("q2")).content;
    ASSERT_TRUE(suggested && suggested->carCardData() && suggested->carCardData()->suggestedWorkshop);
    EXPECT_EQ(suggested->carCardData()->suggestedWorkshop->id, QStringLiteral("B"));
    ASSERT_TRUE(suggested->actionHandOffContent && !suggested->actionHandOffContent->empty());
    // The number must be handed over as a QString, the type the call command accepts. any_cast
    // throws on another type, which fails the test.
    EXPECT_EQ(std::any_cast<QString>(suggested->actionHandOffContent->front().commandHandOffAttributes), QStringLiteral("111"));
    // The selection differs from the suggestion, so "q3" is shown to follow what was chosen (A,
    // 222) and not the first in the list (B, 111).
    glass.selectedWorkshop = cartest::workshop("A", "222");
    const auto chosen = prepare(store.embedableContentProvider("q3"));
    EXPECT_EQ(chosen.text(), (PlaceholderMap{{"{workshop}", "Verksted A"}, {"{phoneNumber}", "222"}}));
    glass.fetchedWorkshops.reset();
    const auto all = prepare(store.embedableContentProvider("q2-a2-fq1")).content;
    ASSERT_TRUE(all && all->carCardData());
    // Here a list that was not fetched stays absent in the card, unlike the workshop order's list,
    // which becomes empty.
    EXPECT_FALSE(all->carCardData()->workshops);
}

// A redirect target is looked up across the whole chat, and the last segment holding the id wins:
// each target must live in the segment that redirects to it and in no other of the same chat.
TEST_F(CarSegments, RedirectTargetsAreUniqueInEveryCarChat)
{
    IncidentReporter claim;
    // Steps of different incidents stand side by side here, more than one incident's chat holds.
    // An id found once in this wide set is also found only once in any chat made from these
    // stores.
    const std::vector<std::shared_ptr<DefaultChatEventStoreType>> damage{
        std::make_shared<CIIntroChatEventStore>(claim), std::make_shared<IncidentPickerDateChatEventStore>(claim),
        std::make_shared<OCCDamagedCarChatEventStore>(claim), std::make_shared<IncidentPickerChatEventStore>(claim),
        std::make_shared<SaveIncidentChatEventStore>(claim), std::make_shared<CIOrderWorkshopChatEventStore>(claim),
        std::make_shared<OCCDamageReportChatEventStore>(claim), std::make_shared<SummaryChatEventStore>(claim),
        std::make_shared<AR9000ChatEventStore>(claim), std::make_shared<AR9100ChatEventStore>()};
    const struct {
        const char *target;
        const char *home;
    } targets[] = {{"q1-depricated", "ClaimKit.IncidentPickerDateChatEventStore"},
                   {"q4-no-workshop", "ClaimKit.CIOrderWorkshopChatEventStore"},
                   {"q4-no-rental", "ClaimKit.CIOrderWorkshopChatEventStore"}};
    for (const auto &t : targets) {
        // The search goes on after the first hit, so that a failure names every store that holds
        // the id. No holder and two holders both differ from the one expected.
        QStringList holders;
        for (const auto &store : damage) {
            if (store->event(QString::fromLatin1(t.target)))
                holders << store->identifier();
        }
        EXPECT_EQ(holders, QStringList{QString::fromLatin1(t.home)}) << t.target;
    }
}

} // namespace carsegmentstest
