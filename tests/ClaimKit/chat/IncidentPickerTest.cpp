/*
 * Follows the incident picker from the back end's JSON list to the finished report. The list is
 * read into top-level incidents with sub-levels, the store offers the top level at "q1", the
 * commands record picked codes in the reporter, and the store uses the recorded top-level code to
 * offer "q2" and to build the report when the step is left. The reporter is shared, so tests
 * prepare it first, which also clears earlier choices. The step is run once on demo data and once
 * against answers planted in the sandbox.
 */
#include "ChatTestSupport.h"
#include "RiscFixtures.h"
#include "../core/RecordingLogOutput.h"
#include "../core/SandboxFixture.h"
#include "../hostile/GivenAnswer.h"

#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/IncidentPickerChatEventAction.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerModel.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace ck;
using chattest::ids;
using chattest::json;

namespace {

// Text that does not parse, or is not an array, gives an empty array, so a slip in a literal shows
// up as an empty list and not as a parse error.
QJsonArray array(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Writes each incident as one text, such as "AR2000[MV028/PG28,MV025/]", so that one comparison
// covers codes, nesting, order and process guides. Nothing after the slash means the guide is
// empty.
QStringList codes(const std::vector<IPTopLevelIncident> &incidents)
{
    QStringList result;
    for (const auto &incident : incidents) {
        QStringList subs;
        for (const auto &sub : incident.subLevelIncidents)
            subs << sub.code + QLatin1Char('/') + sub.prosessguideId;
        result << incident.code + QLatin1Char('[') + subs.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return result;
}

// Meant for commands that call back before execute() returns: the callback writes to locals, and
// called is checked right afterwards. A refusal is expected as success == false without an error,
// so the callback checks that no error comes along.
bool runCommand(ActionCommandProvider &command, const ChatEventActionType &action)
{
    bool result = false;
    bool called = false;
    command.execute(action, QVariant(), nullptr, [&](bool success, OptionalError error) {
        called = true;
        result = success;
        EXPECT_FALSE(error);
    });
    EXPECT_TRUE(called);
    return result;
}

} // namespace

TEST(IncidentPickerModel, ReadsOnlyEntriesTheFrameworkKnows)
{
    // Under AR2000, MV004 goes because it is not one of that incident's codes and MV020 because it
    // has no group, while MV025 stays with its numeric guide read as empty. At the top level the
    // unknown code, the entry without a list, the one with a text among its sub-levels, the one
    // with "true" as text and the bare string all go. Duplicates are kept, hence AR9000 twice.
    const IncidentPicker picker = IncidentPicker::fromJson(array(R"([
        {"kode": "AR2000", "tekst": "Kollisjon", "valgbar": true, "ulykkestyper": [
            {"kode": "MV028", "tekst": "Rygget", "valgbar": true, "ulykkesgruppe": "G1", "prosessguideId": "PG28"},
            {"kode": "MV004", "tekst": "Ikke under AR2000", "valgbar": true, "ulykkesgruppe": "G1"},
            {"kode": "MV020", "tekst": "Uten gruppe", "valgbar": true},
            {"kode": "MV025", "tekst": "Uten prosessguide", "valgbar": false, "ulykkesgruppe": "G2", "prosessguideId": 7}]},
        {"kode": "AR1000", "tekst": "Ingen typer", "valgbar": false, "ulykkestyper": []},
        {"kode": "XX9999", "tekst": "Ukjent", "valgbar": true, "ulykkestyper": []},
        {"kode": "AR9000", "tekst": "Uten liste", "valgbar": true},
        {"kode": "AR9100", "tekst": "Tekst i liste", "valgbar": true, "ulykkestyper": ["MV050"]},
        {"kode": "AR9000", "tekst": "Glass", "valgbar": "true", "ulykkestyper": []},
        {"kode": "AR9000", "tekst": "Glass", "valgbar": true, "ulykkestyper": []},
        {"kode": "AR9000", "tekst": "Glass igjen", "valgbar": true, "ulykkestyper": []},
        "not an object"])"));
    EXPECT_EQ(codes(picker.topLevelIncidents), (QStringList{"AR2000[MV028/PG28,MV025/]", "AR1000[]", "AR9000[]", "AR9000[]"}));
    // Only AR1000 drops out, as its "valgbar" is false. The filter works on one level: AR2000
    // still carries MV025, which cannot be chosen, and the next check filters the sub-levels down
    // to MV028.
    EXPECT_EQ(codes(picker.availableTopLevelIncidents()), (QStringList{"AR2000[MV028/PG28,MV025/]", "AR9000[]", "AR9000[]"}));
    EXPECT_EQ(picker.topLevelIncidents.front().availableSubLevelIncidents().size(), 1u);
    EXPECT_TRUE(IncidentPicker::fromJson(QJsonArray()).topLevelIncidents.empty());
}

TEST(IncidentPickerCodes, RawValuesAreExact)
{
    using IncidentPickerCodes = IncidentPicker;
    EXPECT_EQ(fromRawValue<IncidentPickerCodes::CITopLevelIncidentType>(QStringLiteral("AR9100")), IncidentPickerCodes::CITopLevelIncidentType::AR9100);
    // Lower case, a trailing blank and the empty text each give no value: nothing is trimmed or
    // folded before the lookup.
    for (const char *raw : {"ar9100", "AR9100 ", ""})
        EXPECT_FALSE(fromRawValue<IncidentPickerCodes::CITopLevelIncidentType>(QString::fromLatin1(raw))) << raw;
    // Each top-level incident has its own set of sub-level codes, and MV026 is not in the one for
    // AR2000.
    EXPECT_FALSE(fromRawValue<IncidentPickerCodes::CIAR2000SubLevelIncidentType>(QStringLiteral("MV026")));
    EXPECT_EQ(incidentcodes::identifier(IncidentPickerCodes::CIAR2000SubLevelIncidentType::MV020), QStringLiteral("MV020"));
    // Fixes the enumerator's numeric value, so reordering the codes or putting one in front of
    // MV025 shows here.
    EXPECT_EQ(static_cast<int>(IncidentPickerCodes::CIAR2000SubLevelIncidentType::MV025), 2);
}

TEST(IncidentPickerCommands, RecordChoicesInTheReporter)
{
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    // Recording a choice needs no risk, so the reporter is prepared without one.
    reporter.prepareForCreatingReport(nullptr);
    IncidentPickerActionCommandProviderStore::TopLevelActionCommandProvider top(reporter);
    IncidentPickerActionCommandProviderStore::SubLevelActionCommandProvider sub(reporter);
    // Builds a picker action whose id is also its last argument. Guide and group stay optional so
    // that the refusals below can leave them out.
    auto button = [](const char *id, std::optional<QString> guide, std::optional<QString> group) {
        return IncidentPickerChatEventAction(QString::fromLatin1(id), QStringLiteral("T"), std::nullopt, false, nullptr,
                                             std::any(), true, guide, group, QString::fromLatin1(id));
    };

    // Two top-level picks in a row are both recorded: a new choice is appended and does not
    // replace the earlier one.
    EXPECT_TRUE(runCommand(top, button("AR9000", std::nullopt, std::nullopt)));
    EXPECT_TRUE(runCommand(top, button("AR1000", std::nullopt, std::nullopt)));
    // A sub-level pick needs its group, and the plain button on the next line, which carries
    // neither guide nor group, is refused as well.
    EXPECT_FALSE(runCommand(sub, button("MV060", QStringLiteral("PG"), std::nullopt)));
    EXPECT_FALSE(runCommand(sub, *ButtonInputAction::fromJson(json(R"({"id": "MV060", "title": "T"})"))));
    EXPECT_TRUE(runCommand(sub, button("MV060", QStringLiteral("PG"), QStringLiteral("G"))));
    // Five commands ran but three choices are listed, so a refused command leaves nothing behind.
    EXPECT_EQ(reporter.incidentPickerChoices(),
              (std::vector<IncidentPickerChoice>{IncidentPickerChoice::topLevel("AR9000"), IncidentPickerChoice::topLevel("AR1000"),
                                                 IncidentPickerChoice::subLevel("MV060", "PG", "G")}));

    // The lookup by id is exact: the same id in capitals finds no command, and neither do the
    // picker's own codes.
    IncidentPickerActionCommandProviderStore commands;
    EXPECT_TRUE(std::dynamic_pointer_cast<IncidentPickerActionCommandProviderStore::CallSolvarkinCommand>(
        commands.actionCommandProvider(QStringLiteral("q1-a1-fq1-a1"))));
    EXPECT_TRUE(std::dynamic_pointer_cast<LeaveChatCommand>(commands.actionCommandProvider(QStringLiteral("q1-a1-fq1-a2"))));
    for (const char *id : {"q1-a1", "Q1-A1-FQ1-A1", "AR1000", "MV060"})
        EXPECT_FALSE(commands.actionCommandProvider(QString::fromLatin1(id))) << id;
}

TEST(IncidentPickerActionDeathTest, NeverComesFromAScript)
{
    // The call has to end the process, so the macro runs it in a child process and matches the
    // text against what that prints to stderr.
    EXPECT_DEATH(IncidentPickerChatEventAction::fromJson(QJsonObject()), "Unimplemented");
}

// The picker step in demo mode (no host): the picker comes from the framework's demo data.
TEST(IncidentPickerStep, OffersTheBackEndsEntriesAndBuildsTheReportWhenLeft)
{
    setFrameworkDelegate(nullptr);
    auto log = RecordingLogOutput::install();
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    auto store = std::make_shared<IncidentPickerChatEventStore>(IncidentReporter::currentReporter());
    std::optional<ChatEventStoreError> failure;
    // With demo data the callback comes before initialize() returns, so failure can be read
    // straight after the call. It is reset first, to keep an earlier error from being taken for a
    // new one.
    auto initialize = [&] {
        failure.reset();
        store->initialize([&](bool, std::optional<ChatEventStoreError> error) { failure = error; });
    };
    // Asks the store for the actions at an event and keeps their ids. When the store cannot work
    // out the actions, the list is empty.
    auto offered = [&](const char *eventId) {
        std::vector<ChatEventActionPtr> result;
        store->actionsFor(store->event(QString::fromLatin1(eventId)), [&](auto actions) { result = std::move(actions); });
        return ids(result);
    };

    // Without a prepared risk the step must fail with a reason and not offer anything.
    reporter.prepareForCreatingReport(nullptr);
    initialize();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), QStringLiteral("No IncidentReporter.currentReporter.preparedRisc to work with"));

    reporter.prepareForCreatingReport(chattest::RiscFixtures::carRisc());
    initialize();
    ASSERT_FALSE(failure);
    // The two lists differ in order: the event holds the scripted "q1-a1" first, while the
    // customer is offered the picker's entries first and the way out last.
    EXPECT_EQ(offered("q1"), (QStringList{"AR1000", "AR2000", "AR9000", "AR9100", "q1-a1"}));
    EXPECT_EQ(store->event(QStringLiteral("q1"))->actionIds, (QStringList{"q1-a1", "AR1000", "AR2000", "AR9000", "AR9100"}));

    // Three ways for "q2" to have nothing to offer: no choice yet, a sub-level choice where the
    // top-level one belongs, and a top-level code that the picker does not hold.
    EXPECT_TRUE(offered("q2").isEmpty());
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::subLevel("MV020", "", "G"));
    EXPECT_TRUE(offered("q2").isEmpty());
    // Clears the sub-level choice, which would otherwise still be the first one found and hide the
    // case of the unknown code.
    reporter.prepareForCreatingReport(chattest::RiscFixtures::carRisc());
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel("AR7777"));
    EXPECT_TRUE(offered("q2").isEmpty());
    // One line for each empty "q2" above, in that order. The comparison is exact, so it also shows
    // that the failed initialize() logged no error.
    EXPECT_EQ(log->messages(LogLevel::Error), (QStringList{"No first level incidentpicker choice registered",
                                                           "Unexpected incidentpicker choice found",
                                                           "No toplevel incident with code: AR7777"}));

    // Leaving the step with no choice registered gives an error and no report. The same store is
    // used on below, so a failed attempt does not keep a later one from succeeding.
    reporter.prepareForCreatingReport(chattest::RiscFixtures::carRisc());
    std::optional<ChatEventStoreError> left;
    store->onStoreCompleted([&](bool, std::optional<ChatEventStoreError> error) { left = error; });
    ASSERT_TRUE(left);
    EXPECT_EQ(left->reason(), QStringLiteral("Unable to generate report from IncidentPicker choices"));

    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel("AR1000"));
    EXPECT_EQ(offered("q2"), (QStringList{"MV004", "MV005", "MV007", "MV010"}));
    // Asking again for "q2" makes store->actions grow by four, yet the event's actionIds are
    // replaced, so the customer still sees each entry once.
    const std::size_t stored = store->actions.size();
    EXPECT_EQ(offered("q2"), (QStringList{"MV004", "MV005", "MV007", "MV010"}));
    EXPECT_EQ(store->actions.size(), stored + 4) << "each request adds the sub-level actions again";
    EXPECT_EQ(store->event(QStringLiteral("q2"))->actionIds, (QStringList{"MV004", "MV005", "MV007", "MV010"}));

    left.reset();
    bool done = false;
    // No sub-level code has been registered at this point: the top-level choice AR1000 is enough
    // to build the report.
    store->onStoreCompleted([&](bool success, std::optional<ChatEventStoreError> error) { done = success && !error; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(std::dynamic_pointer_cast<AR1000Report>(reporter.currentReport()));
    // Outputs are global to the logger, so the recording one is removed before other tests run.
    Logger::removeAllOutputsForTesting();
}

// The picker step against the back end. A list none of whose entries can be read (or whose codes
// the framework knows) is an answer of the wrong shape and fails as a failed fetch does; a list
// that is read offers its available entries that have something to pick below them, and the
// script's way out, even when that is all.
class IncidentPickerAnswers : public SandboxTest {
protected:
    void tearDownAfterCheck() override
    {
        // Removed while the fixture is still up, so a planted answer does not stay in the sandbox
        // after the test.
        testsupport::clearHostile(sandbox);
        SandboxTest::tearDownAfterCheck();
    }
};

TEST_F(IncidentPickerAnswers, AListWithoutOneReadableIncidentIsAFailedFetch)
{
    // For a case that fails, offered is not looked at, since the loop moves on before asking for
    // actions.
    struct Case {
        const char *answer;
        bool fails;
        QStringList offered; // at "q1"
    };
    // The line runs between an empty list, which is a proper answer, and a list with entries of
    // which none can be read, which is not. One readable entry is enough, even one that cannot be
    // chosen. In the last case AR9000 has no sub-levels and the only one under AR1000 is
    // unavailable, so AR2000 alone is offered beside "q1-a1".
    const Case cases[] = {
        {R"([{}, {"kode": "AR1000", "tekst": "Kollisjon"}, {"kode": null, "ulykkestyper": []}, {"unexpected": true}])", true, {}},
        {R"([{"kode": "AR7777", "tekst": "Ny skadetype", "valgbar": true, "ulykkestyper": []}])", true, {}},
        {R"([])", false, {"q1-a1"}},
        {R"([{"kode": "AR1000", "tekst": "Kollisjon", "valgbar": false, "ulykkestyper": []}])", false, {"q1-a1"}},
        {R"([{}, {"kode": "AR9000", "tekst": "Glass", "valgbar": true, "ulykkestyper": [
            {"kode": "MV060", "tekst": "Rute", "valgbar": true, "ulykkesgruppe": "GLASS"}]}])", false, {"AR9000", "q1-a1"}},
        // An entry with nothing to pick below it would lead to a question without answers.
        {R"([{"kode": "AR9000", "tekst": "Glass", "valgbar": true, "ulykkestyper": []},
             {"kode": "AR2000", "tekst": "Kollisjon", "valgbar": true, "ulykkestyper": [
                 {"kode": "MV020", "tekst": "Påkjørt", "valgbar": true, "ulykkesgruppe": "G1"}]},
             {"kode": "AR1000", "tekst": "Skade", "valgbar": true, "ulykkestyper": [
                 {"kode": "MV004", "tekst": "Utforkjøring", "valgbar": false, "ulykkesgruppe": "G1"}]}])",
         false, {"AR2000", "q1-a1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Starts each case without the answer and the hit count of the one before; the count is
        // expected to be 1 every time.
        testsupport::clearHostile(sandbox);
        ASSERT_TRUE(hostiletest::answerWith(sandbox, QStringLiteral("/prosessguide/"), QStringLiteral("GET"), c.answer));
        IncidentReporter::currentReporter().prepareForCreatingReport(chattest::RiscFixtures::carRisc());
        auto store = std::make_shared<IncidentPickerChatEventStore>(IncidentReporter::currentReporter());
        // Empty until the callback has run, which lets the wait below tell "not answered yet" from
        // "answered with false".
        std::optional<bool> succeeded;
        std::optional<ChatEventStoreError> failure;
        store->initialize([&](bool success, std::optional<ChatEventStoreError> error) {
            succeeded = success;
            failure = std::move(error);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return succeeded.has_value(); }, kWaitMs));
        // Exactly one request shows that the planted answer was used and that an unreadable list
        // is not fetched again.
        EXPECT_EQ(testsupport::hostileHits(sandbox), 1);
        if (c.fails) {
            EXPECT_FALSE(*succeeded);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind(), ChatEventStoreError::Case::InitializationFailed);
            EXPECT_EQ(failure->reason(), QStringLiteral("Failed to fetch incidentpicker."));
            // The request itself went through and only its content was refused, so there is no
            // lower error to pass on. The store keeps no picker either.
            EXPECT_FALSE(failure->underlayingError());
            EXPECT_FALSE(store->incidentPicker());
            continue;
        }
        EXPECT_TRUE(*succeeded);
        EXPECT_FALSE(failure);
        std::vector<ChatEventActionPtr> offered;
        store->actionsFor(store->event(QStringLiteral("q1")), [&](auto actions) { offered = std::move(actions); });
        EXPECT_EQ(ids(offered), c.offered);
    }
}
