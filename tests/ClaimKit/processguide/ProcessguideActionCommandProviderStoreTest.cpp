// The answer command: what each kind of action records, and when it fails instead.
#include "GuideFixtures.h"
#include "../core/QtPrinters.h"

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideActionCommandProviderStore.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <gtest/gtest.h>

using namespace ck;

namespace processguideactioncommandproviderstoretest {

using Q = ProcessguideQuestionControlType;

// The event id stays "q1" whatever the question code, so a test that finds "Q1" in a stored choice
// knows it came from the code and not from the id. An empty code makes the event of a button that
// opens a screen.
ChatEventPtr guideEvent(const QString &questionCode, Q controlType = Q::RadioButton, DataType dataType = DataType::String)
{
    return std::make_shared<ProcessguideChatEvent>("q1", "Spørsmål", std::nullopt, std::nullopt, ChatEventPresentationType::OperatorMessageBubble,
                                                   questionCode, dataType,
                                                   controlType, false, true, nullptr);
}

// completed tells a command that reported failure from one that did not call back at all; success
// is false in both.
struct Outcome {
    bool success = false;
    QString reason;
    bool completed = false;
};

Outcome run(const ChatEventActionType &action, const QVariant &value, const ChatEventPtr &event)
{
    Outcome outcome;
    auto command = ProcessguideActionCommandProviderStore(IncidentReporter::currentReporter()).actionCommandProvider(QString());
    // The callback writes to a local by reference and run returns without waiting, so the command
    // has to call back before execute returns.
    command->execute(action, value, event, [&outcome](bool success, OptionalError error) {
        outcome.completed = true;
        outcome.success = success;
        if (error)
            outcome.reason = error->description();
    });
    return outcome;
}

// The reporter is shared by the whole process, so each test starts by replacing whatever report
// the previous one left.
class RegisterProcessguideAnswerTest : public testing::Test {
protected:
    // The order matters: preparing drops the current report, and creating then makes the new one.
    // Preparing alone leaves no report, which the last part of EventsAndReports uses.
    void SetUp() override
    {
        IncidentReporter::currentReporter().prepareForCreatingReport(nullptr);
        IncidentReporter::currentReporter().createReportWithPreparedRisc(IncidentReport::GenericTI);
    }
    // Empty both when there is no report and when the report has no choices, so an empty result
    // does not prove that a report exists.
    static std::vector<ProccessguideChoice> stored()
    {
        const auto report = IncidentReporter::currentReporter().currentReport();
        return report ? report->processGuideChoices : std::vector<ProccessguideChoice>();
    }
};

TEST_F(RegisterProcessguideAnswerTest, ValuesByKindOfAction)
{
    const ButtonInputAction button("q1:a", "Ja", std::nullopt, false, nullptr, std::any(), true, QStringLiteral("JA"));
    auto list = std::make_shared<ListInputAction>();
    TextInputAction text("q1", "", std::nullopt, false, nullptr, std::any(), true, nullptr);
    auto grid = GridInputAction::fromJson(guidetest::json(R"({"id": "g", "title": "Rutenett"})"));
    auto image = MultiImageInputAction::fromJson(guidetest::json(R"({"id": "m", "title": "Bilde"})"));
    auto plain = ChatEventAction::fromJson(guidetest::json(R"({"id": "p", "title": "Vanlig"})"));
    struct Case {
        const char *name;
        // A reference, so the actions above must be locals that outlive the table.
        const ChatEventActionType &action;
        QVariant value;
        std::optional<QStringList> values; // none: the command fails
        QString reason;
    };
    // In the values column {} is an empty optional, meaning failure, while QStringList() is a
    // present but empty list, meaning success with a choice that holds no values. Swapping them
    // changes what the row expects.
    const Case cases[] = {
        {"button", button, QStringLiteral("JA"), QStringList{"JA"}, {}},
        {"button with a number", button, 5, {}, "Input value for ButtonInputActionType was not of expected type String "},
        {"list", *list, QStringList{"A", "B"}, QStringList{"A", "B"}, {}},
        {"empty list", *list, QStringList(), QStringList(), {}},
        {"list with a text", *list, QStringLiteral("A"), {}, "Input value for ListInputActionType was not of expected type [String] "},
        {"text", text, QStringLiteral("Bagasjen var våt"), QStringList{"Bagasjen var våt"}, {}},
        {"text with a list", text, QStringList{"x"}, {}, "Input value for TextInputActionType was not of expected type String "},
        {"grid: the grid screen records", *grid, QStringList{"g", "svar"}, QStringList(), {}},
        {"grid with a text", *grid, QStringLiteral("svar"), {}, "Input value for GridInputActionType was not of expected type (String, String) "},
        {"multi-image", *image, QStringLiteral("bilde-1"), QStringList{"bilde-1"}, {}},
        {"multi-image with nothing", *image, QVariant(), {}, "Input value for MultiImageInputActionType was not of expected type String "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh report for each row; otherwise the choices of earlier rows would add up and the
        // size check below would fail from the second success on.
        SetUp();
        // DropDown and Integer differ from the defaults of guideEvent, so the comparison below
        // shows that both are taken from the event.
        const Outcome outcome = run(c.action, c.value, guideEvent("Q1", Q::DropDown, DataType::Integer));
        ASSERT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.success, c.values.has_value());
        EXPECT_EQ(outcome.reason, c.reason);
        if (!c.values) {
            // A refused value must leave no half-made choice behind.
            EXPECT_TRUE(stored().empty());
            continue;
        }
        ASSERT_EQ(stored().size(), 1u);
        // The grid row gets here too: "g" and "svar" are accepted, yet the choice is stored with
        // an empty list.
        EXPECT_EQ(stored()[0], (ProccessguideChoice{DataType::Integer, "Q1", *c.values, Q::DropDown, std::nullopt}));
    }
    SetUp();
    const Outcome unknown = run(*plain, QStringLiteral("x"), guideEvent("Q1"));
    EXPECT_FALSE(unknown.success);
    // Just the start is compared, because the message goes on after the colon.
    EXPECT_TRUE(unknown.reason.startsWith("Unhandeled ChatEventActionType: ")) << qPrintable(unknown.reason);
}

TEST_F(RegisterProcessguideAnswerTest, EventsAndReports)
{
    const ButtonInputAction button("q1:a", "Ja", std::nullopt, false, nullptr, std::any(), true, QStringLiteral("JA"));
    // A plain chat event is refused before the value is looked at.
    auto plain = std::make_shared<ChatEvent>();
    plain->id = "q1";
    // The number 5 would also be refused for a button, but with the "Input value for" message; a
    // reason that starts with "Event " shows which check ran first.
    const Outcome notGuide = run(button, 5, plain);
    EXPECT_FALSE(notGuide.success);
    EXPECT_TRUE(notGuide.reason.startsWith("Event ")) << qPrintable(notGuide.reason);

    // The buttons that open a screen record nothing, whatever the value.
    EXPECT_TRUE(run(button, 5, guideEvent(QString())).success);
    // With a question code the same 5 fails, as in the table above, so success here means the
    // empty code is handled before the type of the value.
    EXPECT_TRUE(stored().empty());

    // Answering again adds another choice; with the event's control type (a check-box event has
    // none and reports RadioButton).
    EXPECT_TRUE(run(button, QStringLiteral("JA"), guideEvent("Q1", Q::CheckBox)).success);
    EXPECT_TRUE(run(button, QStringLiteral("NEI"), guideEvent("Q1", Q::CheckBox)).success);
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[1].answerValues, QStringList{"NEI"});
    // The whole object is compared, so an extra key, for instance one for the absent last field of
    // the choice, would fail.
    EXPECT_EQ(stored()[1].toJSON(), guidetest::json(R"({"dataType": "String", "questionCode": "Q1",
                                                        "controlType": "RadioButton", "values": ["NEI"]})"));

    // Without a current report the answer would be lost: the command fails and says why.
    IncidentReporter::currentReporter().prepareForCreatingReport(nullptr);
    // stored() could not show this loss, since it is empty without a report; the outcome of the
    // command is the one sign.
    const Outcome lost = run(button, QStringLiteral("JA"), guideEvent("Q1"));
    EXPECT_FALSE(lost.success);
    EXPECT_EQ(lost.reason, "No IncidentReporter.currentReporter.currentReport to work with");
}

} // namespace processguideactioncommandproviderstoretest
