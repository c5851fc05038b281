// A travel claim with the demo guide "Skadet bagasje" run through the chat controller as the chat
// screen and a customer would run it, against the sandbox back end and in demo mode: which
// questions the rules show, what the validators refuse, the date and grid screens' answers, and
// the answers that reach the created incident.
#include "GuideCustomer.h"
#include "TravelRiscFixture.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"

#include <QJsonDocument>

using namespace ck;
using guidetest::FakeAnswerCell;
using guidetest::GuideCustomer;
using guidetest::PlainAnswerCell;

namespace processguideheadlessruntest {

// The travel claim's steps around the guide: date, picker, guide, save.
class TravelClaimWithGuide : public CompoundChatEventStore {
public:
    // The stores run in the order given. They share one reporter, through which the picked
    // incident reaches the guide and the guide's answers reach the save step.
    TravelClaimWithGuide()
        : CompoundChatEventStore({std::make_shared<IncidentPickerDateChatEventStore>(IncidentReporter::currentReporter()),
                                  std::make_shared<IncidentPickerChatEventStore>(IncidentReporter::currentReporter()),
                                  std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter()),
                                  std::make_shared<SaveIncidentChatEventStore>(IncidentReporter::currentReporter())})
    {
    }
};

// Item, category, price (validated), bought (a date cell answers "yyyy-MM-dd"), receipt.
std::vector<FakeAnswerCell> gridRow(const QString &item, const QString &category, const QString &price)
{
    // The cells follow the grid's column order, and the answers are reported in that same order. A
    // cell built from a list and a text has a reported value and a shown one: 2023-12-01 is sent
    // while "1. desember 2023" is displayed.
    return {FakeAnswerCell::text(item), FakeAnswerCell({category}, category), FakeAnswerCell::text(price, true, true),
            FakeAnswerCell({"2023-12-01"}, "1. desember 2023"), FakeAnswerCell({"1"}, "Ja")};
}

// Runs whole claims and then looks at the answers in two places: in the reporter's current report
// and in the request the sandbox back end received.
class GuideRun : public SandboxTest {
protected:
    void SetUp() override
    {
        // The reporter outlives a single test, so it is prepared for a new report on every set-up;
        // otherwise the answers of an earlier run could still be there.
        SandboxTest::SetUp();
        IncidentReporter::currentReporter().prepareForCreatingReport(guidetest::sandboxTravelRisc());
    }

    // Runs the claim to its end; the guide's part of the transcript.
    QStringList run(const QStringList &guideChoices, std::vector<std::vector<FakeAnswerCell>> rows = {})
    {
        // A new controller and new stores for every run, so no chat state carries over from one
        // claim to the next.
        ChatController controller(std::make_shared<TravelClaimWithGuide>());
        // The first three choices bring the claim through the steps before the guide, and the last
        // one leaves the chat after saving. A test therefore lists just the guide's own choices.
        GuideCustomer customer(controller, QStringList{"q1-a1", "RE2000", "RE230"} + guideChoices + QStringList{"end-chat-action"});
        // The rows and the customer must be in place before start(), since the chat begins to ask
        // from then on.
        customer.gridRows = std::move(rows);
        controller.start();
        // Being stuck ends the wait as well, so a wrong choice list fails at once with the
        // transcript instead of using up the whole timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, kWaitMs))
            << qPrintable(customer.transcript.join('\n'));
        EXPECT_FALSE(customer.stuck) << qPrintable(customer.transcript.join('\n'));
        // indexOf() gives -1 for a missing line, which becomes 0 here; the check below needs from
        // to be above 0 and so catches it. When found, it points just past the customer's pick.
        const qsizetype from = customer.transcript.indexOf("customer: Skadet bagasje") + 1;
        // The save step's first message marks the end of the guide. If it is missing, to is -1 and
        // the same check fails.
        const qsizetype to = customer.transcript.indexOf("bot q1: Takk for svarene! Nå sender jeg skademeldingen din til oss.");
        EXPECT_TRUE(from > 0 && to > from) << qPrintable(customer.transcript.join('\n'));
        // Both marker lines are left out, so the result starts with the guide's first line. The
        // checks above are EXPECT and not ASSERT because a function that returns a value cannot
        // use ASSERT.
        return customer.transcript.mid(from, to - from);
    }

    // The answers as the app holds them, in the JSON form used for sending. Without a current
    // report the array is empty.
    static QJsonArray reportedAnswers()
    {
        QJsonArray answers;
        if (const auto report = IncidentReporter::currentReporter().currentReport()) {
            for (const auto &choice : report->processGuideChoices)
                answers.append(choice.toJSON());
        }
        return answers;
    }

    // Finds the first POST for this guide in the back end's request log. The logged body is text
    // and is parsed again to reach the answers. No such request, or a body without these keys,
    // gives an empty array.
    QJsonArray answersSentToTheBackEnd() const
    {
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            if (object.value("method").toString() == "POST" && object.value("path").toString().endsWith("/prosessguide/re/PG-RE230"))
                return QJsonDocument::fromJson(object.value("body").toString().toUtf8())
                    .object().value("besvarelse").toObject().value("answers").toArray();
        }
        return {};
    }
};

// The questions that follow whatever was answered about the damage. Entries with "=" are typed
// answers; the others are identifiers of actions to press.
const QStringList kRestOfTheGuide{"OPPDAGET_DATO-show-date-action", "GJENSTANDER-show-grid-action", "ANTALL_KOLLI=2",
                                  "KONTONUMMER=12345678903"};

// Compares the questions that were shown, not the answers given, so a question that a rule should
// have kept hidden makes the list differ.
TEST_F(GuideRun, TheRulesShowTheQuestionsTheAnswersCallFor)
{
    struct Case {
        const char *name;
        QStringList choices;
        QStringList asked; // the guide's questions that were shown
    };
    const Case cases[] = {
        {"on the flight, reported", QStringList{"HVOR_SKADET:FLY", "MELDT_FLYSELSKAP:JA", "PIR_NUMMER=OSLSK12345"} + kRestOfTheGuide,
         {"HVOR_SKADET", "MELDT_FLYSELSKAP", "PIR_NUMMER", "OPPDAGET_DATO", "GJENSTANDER", "ANTALL_KOLLI", "KONTONUMMER"}},
        {"on the flight, not reported", QStringList{"HVOR_SKADET:FLY", "MELDT_FLYSELSKAP:NEI"} + kRestOfTheGuide,
         {"HVOR_SKADET", "MELDT_FLYSELSKAP", "OPPDAGET_DATO", "GJENSTANDER", "ANTALL_KOLLI", "KONTONUMMER"}},
        {"at the hotel", QStringList{"HVOR_SKADET:HOTELL"} + kRestOfTheGuide,
         {"HVOR_SKADET", "OPPDAGET_DATO", "GJENSTANDER", "ANTALL_KOLLI", "KONTONUMMER"}},
        {"somewhere else", QStringList{"HVOR_SKADET:ANNET", "HVOR_ANNET=På toget"} + kRestOfTheGuide,
         {"HVOR_SKADET", "HVOR_ANNET", "OPPDAGET_DATO", "GJENSTANDER", "ANTALL_KOLLI", "KONTONUMMER"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp() once per test, but this loop runs several claims. Calling it
        // again gives each claim a fresh report.
        SetUp();
        const QStringList transcript = run(c.choices, {gridRow("Koffert", "KOFFERT", "1200")});
        QStringList asked;
        for (const QString &line : transcript) {
            // Takes the event's code from a bot line: "bot HVOR_SKADET: ..." gives "HVOR_SKADET:"
            // as its second word, and chopped(1) removes the colon. Modal screens are logged with
            // another first word and are not counted.
            if (line.startsWith("bot "))
                asked << line.section(' ', 1, 1).chopped(1);
        }
        EXPECT_EQ(asked, c.asked) << qPrintable(transcript.join('\n'));
    }
}

// Follows one set of answers from the chat to the report and on to the request body, with refused
// attempts in between.
TEST_F(GuideRun, AnswersReachTheCreatedIncident)
{
    // A refused text is followed by an accepted one for the same question, so the customer tries
    // again: 1234 and then OSLSK12345. The middle grid row is refused for its price, and two of
    // the three rows remain.
    const QStringList transcript = run(
        {"HVOR_SKADET:FLY", "MELDT_FLYSELSKAP:JA", "PIR_NUMMER=1234", "PIR_NUMMER=OSLSK12345", "OPPDAGET_DATO-show-date-action",
         "GJENSTANDER-show-grid-action", "ANTALL_KOLLI=to", "ANTALL_KOLLI=2", "KONTONUMMER=1234", "KONTONUMMER=12345678903"},
        {gridRow("Koffert", "KOFFERT", "1200"), gridRow("Kamera", "ELEKTRONIKK", "600000") /* refused: too dear */,
         gridRow("Kamera", "ELEKTRONIKK", "4500")});
    // What the validators refused never reached the chat.
    EXPECT_TRUE(transcript.contains("refused 1234"));
    EXPECT_TRUE(transcript.contains("refused to"));
    EXPECT_TRUE(transcript.contains("grid rows [Koffert,Kamera]")) << qPrintable(transcript.join('\n'));
    EXPECT_TRUE(transcript.contains("modal OPPDAGET_DATO-show-event-picker"));

    // The grid question has no entry of its own; each cell is an answer under its column's code.
    // Sequence numbers start at 1 and count the accepted rows, so the camera is row 2 although it
    // was the third row tried.
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        {"dataType": "String", "questionCode": "HVOR_SKADET", "controlType": "RadioButton", "values": ["FLY"]},
        {"dataType": "String", "questionCode": "MELDT_FLYSELSKAP", "controlType": "RadioButton", "values": ["JA"]},
        {"dataType": "String", "questionCode": "PIR_NUMMER", "controlType": "TextBox", "values": ["OSLSK12345"]},
        {"dataType": "Date", "questionCode": "OPPDAGET_DATO", "controlType": "TextBox", "values": ["2024-03-09"]},
        {"dataType": "String", "questionCode": "GJENSTAND", "controlType": "Grid", "values": ["Koffert"], "sequence": 1},
        {"dataType": "String", "questionCode": "KATEGORI", "controlType": "Grid", "values": ["KOFFERT"], "sequence": 1},
        {"dataType": "Integer", "questionCode": "BELOP", "controlType": "Grid", "values": ["1200"], "sequence": 1},
        {"dataType": "Date", "questionCode": "KJOPT_DATO", "controlType": "Grid", "values": ["2023-12-01"], "sequence": 1},
        {"dataType": "String", "questionCode": "KVITTERING", "controlType": "Grid", "values": ["1"], "sequence": 1},
        {"dataType": "String", "questionCode": "GJENSTAND", "controlType": "Grid", "values": ["Kamera"], "sequence": 2},
        {"dataType": "String", "questionCode": "KATEGORI", "controlType": "Grid", "values": ["ELEKTRONIKK"], "sequence": 2},
        {"dataType": "Integer", "questionCode": "BELOP", "controlType": "Grid", "values": ["4500"], "sequence": 2},
        {"dataType": "Date", "questionCode": "KJOPT_DATO", "controlType": "Grid", "values": ["2023-12-01"], "sequence": 2},
        {"dataType": "String", "questionCode": "KVITTERING", "controlType": "Grid", "values": ["1"], "sequence": 2},
        {"dataType": "Integer", "questionCode": "ANTALL_KOLLI", "controlType": "TextBox", "values": ["2"]},
        {"dataType": "String", "questionCode": "KONTONUMMER", "controlType": "TextBox", "values": ["12345678903"]}
    ])").array();
    EXPECT_EQ(reportedAnswers(), expected);
    // If nothing had been posted, the helper would return an empty array and this would fail, so
    // it also proves that the request was made.
    EXPECT_EQ(answersSentToTheBackEnd(), expected);
}

// Demo mode must show the same questions, grid and validation and still end with a created
// incident, without a single request to the sandbox.
TEST_F(GuideRun, DemoModeRunsTheSameGuideWithoutTheBackEnd)
{
    // Set before the run, so the claim is in demo mode from its first step.
    host->demo = true;
    const QStringList transcript = run(QStringList{"HVOR_SKADET:HOTELL"} + kRestOfTheGuide, {gridRow("Jakke", "KLAER", "900")});
    EXPECT_TRUE(transcript.contains("grid rows [Jakke]")) << qPrintable(transcript.join('\n'));
    EXPECT_TRUE(backEndRequests().isEmpty());
    const QJsonArray answers = reportedAnswers();
    // One answer for where the damage happened, one date, five cells of the single grid row, the
    // number of items and the account number make nine.
    ASSERT_EQ(answers.size(), 9);
    EXPECT_EQ(answers[0].toObject().value("values").toArray(), QJsonArray{"HOTELL"});
    const auto report = IncidentReporter::currentReporter().currentReport();
    EXPECT_TRUE(report && report->createdIncidentResponse);
}

TEST_F(GuideRun, AGuideTheChatCannotReadEndsInTheErrorStep)
{
    // The picked incident names a document that is no guide: the customer sees the error step and
    // is offered a call, and the chat asks nothing of the guide.
    class GuideOnly : public CompoundChatEventStore {
    public:
        // With the guide as its sole step, the store has no picker before it. The test therefore
        // registers the picked incident with the reporter by hand.
        GuideOnly() : CompoundChatEventStore({std::make_shared<ProcessguideChatEventStore>(IncidentReporter::currentReporter())}) {}
    };
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel("RE2000"));
    reporter.registerIncidentPickerChoice(IncidentPickerChoice::subLevel("RE230", "Customer", "REISEGODS"));
    // The chat is started only after the report exists, because the guide step takes the picked
    // incident from it.
    ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
    ChatController controller(std::make_shared<GuideOnly>());
    // Given no choices, the customer gets stuck as soon as an action is offered. Here that is the
    // expected end, not a failure.
    GuideCustomer customer(controller, {});
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return customer.stuck; }, kWaitMs)) << qPrintable(customer.transcript.join('\n'));
    // Exactly two lines, the error message and its offered action, show that no guide question was
    // asked.
    ASSERT_EQ(customer.transcript.size(), 2) << qPrintable(customer.transcript.join('\n'));
    EXPECT_TRUE(customer.transcript[0].startsWith("bot error-event: Oisann"));
    EXPECT_EQ(customer.transcript[1], "offered error-event [error-event-action]");
    EXPECT_TRUE(log->messages(LogLevel::Error).join('\n').contains("Failed to fetch processguide"));
}

} // namespace processguideheadlessruntest
