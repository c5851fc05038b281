// The process guide of a travel claim as the back end may send it: a guide that cannot be read
// stops the claim in the error step with nothing sent and no thanks for answers never given; a
// guide without questions is passed over and the claim goes on. No position is needed here.
#include "TravelTestSupport.h"

#include "../processguide/GuideCustomer.h"

#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"
#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"

#include <QRegularExpression>

using namespace ck;
using traveltest::TravelTest;

namespace travelguideflowtest {

// Compared as a whole transcript entry, since QStringList::contains matches entire strings: the
// "bot q1: " prefix and the full sentence both have to agree.
const QString kThanks = QStringLiteral("bot q1: Takk for svarene! Nå sender jeg skademeldingen din til oss.");

class TravelGuideFlow : public TravelTest {
protected:
    // Has to be called before run(), which starts the chat that will ask for the guide. The tests
    // that loop over cases therefore set the guide afresh for each one.
    void nextGuide(const QJsonObject &guide) const
    {
        testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/processguide/next-answer", testsupport::SandboxProcess::caFile(),
                                "PUT", QJsonDocument(guide).toJson(QJsonDocument::Compact));
    }

    // A hospital stay reported without emergency help, the guide answered with what it asks.
    QStringList run(const QStringList &guideChoices)
    {
        // Each run gets a controller and event store of its own, but they work on the shared
        // current reporter. SetUp prepares that reporter once, which is enough for a single run; a
        // test that runs several times must prepare it again in between.
        ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
        // The guide's own answers are spliced in between the incident choice "RE120" and "q2-a1",
        // followed by a "Nei" to each expense question. With an empty guideChoices the list goes
        // straight from "RE120" to "q2-a1".
        guidetest::GuideCustomer customer(controller, QStringList{"q1-a2", "q1-a1", "RE1000", "RE120"} + guideChoices
                                                          + QStringList{"q2-a1"} + traveltest::kNoExpenses + QStringList{"q1-a1"});
        controller.start();
        // Either ending stops the wait, so a chat that cannot go on does not use up the full
        // timeout. GoogleTest allows ASSERT only in functions returning void; with EXPECT a
        // timeout is reported and the transcript so far is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, kWaitMs))
            << qPrintable(customer.transcript.join('\n'));
        return customer.transcript;
    }

    // Counts the claims posted since the sandbox's request list was last cleared. Requests to the
    // same path with another method add nothing, because the comparison yields 0 for them and 1
    // for a POST.
    int createdIncidents() const
    {
        int created = 0;
        for (const auto &entry : requestsTo("/prosessguide/re/"))
            created += entry.toObject().value("method").toString() == "POST";
        return created;
    }
};

// The sequence is a QJsonValue rather than an int so that a case can pass "1" or 1e300 through the
// same helper as a proper 1. The id is fixed, so a guide with two groups must build its second one
// by hand.
QJsonObject group(const QJsonValue &sequence, const QJsonArray &questions)
{
    return QJsonObject{{"id", "VG1"}, {"name", "Sykehus"}, {"sequence", sequence}, {"questions", questions}};
}

QJsonObject guide(const QJsonArray &groups)
{
    return QJsonObject{{"code", "PG-RE120"}, {"processName", "Sykehusinnleggelse"}, {"visualGroups", groups}};
}

// A well-formed, required text question that the malformed cases start from. The default code
// pairs with the answer "SYKEHUS_NAVN=Hospiten Roca" given in the runs.
QJsonObject textQuestion(const QJsonValue &sequence, const QString &code = QStringLiteral("SYKEHUS_NAVN"))
{
    return QJsonObject{{"code", code}, {"controlType", "TextBox"}, {"dataType", "String"}, {"helpText", ""},
                       {"required", true}, {"visible", true}, {"sequence", sequence}, {"label", "Hvilket sykehus?"},
                       {"multiSelect", false}};
}

// Takes the object by value, so the baseline stays intact for the next case. Inserting an existing
// key replaces its value: changed(b, {{"required", "true"}}) is b with a text where the boolean
// was.
QJsonObject changed(QJsonObject object, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Gives a key that is absent, which in JSON differs from one that is present with null.
QJsonObject without(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

TEST_F(TravelGuideFlow, AGuideThatCannotBeReadEndsInTheErrorStepWithNothingSent)
{
    struct Case {
        const char *name;
        QJsonObject guide;
    };
    // In each case the fault sits in the guide's only group or only question. 1e300 is a valid
    // JSON number but far above the largest 64-bit integer, about 9.2e18, so it tries the range
    // and not the type.
    const Case cases[] = {
        {"the group's sequence as a text", guide({group("1", {textQuestion(1)})})},
        {"the group's sequence out of range", guide({group(1e300, {textQuestion(1)})})},
        {"the question's sequence as a text", guide({group(1, {textQuestion("1")})})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, createdIncidents() would also count what earlier cases sent.
        sandbox.clearRequests();
        // The reporter is shared and still holds the previous case's claim and choices, so every
        // case starts it over.
        ck::IncidentReporter::currentReporter().prepareForCreatingReport(traveltest::sandboxTravelRisc());
        nextGuide(c.guide);
        // The answer is on hand even though the question is not expected: a guide that was
        // accepted after all could then run on to the thanks and a posted claim, and the checks
        // below would show it.
        const QStringList transcript = run({"SYKEHUS_NAVN=Hospiten Roca"});
        EXPECT_TRUE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
        EXPECT_FALSE(transcript.contains(kThanks)) << qPrintable(transcript.join('\n'));
        EXPECT_EQ(createdIncidents(), 0);
    }
}

// Here a readable question or group remains beside the malformed one, and the claim goes through
// without the bad part. A group sequence sent as a text, which ends the claim when that group is
// the only one, costs just group VG2 in this test.
TEST_F(TravelGuideFlow, AQuestionOrGroupThatCannotBeReadIsLeftOutAndTheOthersAreAsked)
{
    // Group VG1 asks A, B and C, group VG2 asks D; one of B or VG2 is malformed.
    struct Case {
        const char *name;
        QJsonObject questionB;
        QJsonObject groupVG2;
        // The question codes expected in the posted claim, in the order they are posted.
        QStringList sent;
    };
    const QJsonObject groupVG2{{"id", "VG2"}, {"name", "Utgifter"}, {"sequence", 2}, {"questions", QJsonArray{textQuestion(1, "D")}}};
    const QJsonObject b = textQuestion(2, "B");
    // The first four cases spoil B and keep VG2, leaving A, C and D; the last two keep B and spoil
    // VG2, which takes D with it and leaves A, B and C.
    const Case cases[] = {
        {"helpText null", changed(b, {{"helpText", QJsonValue::Null}}), groupVG2, {"A", "C", "D"}},
        {"controlType in lower case", changed(b, {{"controlType", "textBox"}}), groupVG2, {"A", "C", "D"}},
        {"dataType Boolean", changed(b, {{"dataType", "Boolean"}}), groupVG2, {"A", "C", "D"}},
        {"required as a text", changed(b, {{"required", "true"}}), groupVG2, {"A", "C", "D"}},
        {"a group without name", b, without(groupVG2, "name"), {"A", "B", "C"}},
        {"a group's sequence as a text", b, changed(groupVG2, {{"sequence", "2"}}), {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.clearRequests();
        ck::IncidentReporter::currentReporter().prepareForCreatingReport(traveltest::sandboxTravelRisc());
        // B has sequence 2 between A and C, so leaving it out also shows that a gap from 1 to 3
        // does not stop the questions after it.
        nextGuide(guide({group(1, {textQuestion(1, "A"), c.questionB, textQuestion(3, "C")}), c.groupVG2}));
        // One answer list serves all cases, although in each of them one answer belongs to a
        // question that is left out.
        const QStringList transcript = run({"A=Svar A", "B=Svar B", "C=Svar C", "D=Svar D"});
        EXPECT_TRUE(transcript.contains(kThanks)) << qPrintable(transcript.join('\n'));
        EXPECT_FALSE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
        const QJsonArray created = requestsTo("/prosessguide/re/");
        // The loop below gathers codes from every POST, so a second claim would mix its answers
        // into the list; the assertion ends the test before that.
        ASSERT_EQ(createdIncidents(), 1);
        QStringList sent;
        for (const auto &entry : created) {
            if (entry.toObject().value("method").toString() != "POST")
                continue;
            // A missing key gives an empty object or array in Qt, so a body of another shape
            // yields no codes and fails the comparison instead of crashing.
            for (const auto &answer : body(entry).value("besvarelse").toObject().value("answers").toArray())
                sent << answer.toObject().value("questionCode").toString();
        }
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(TravelGuideFlow, AGuideWithoutQuestionsIsPassedOverAndTheClaimGoesOn)
{
    // The group itself is well-formed and merely has nothing to ask, unlike the guides that end in
    // the error step.
    nextGuide(guide({group(1, {})}));
    const QStringList transcript = run({});
    EXPECT_TRUE(transcript.contains(kThanks)) << qPrintable(transcript.join('\n'));
    EXPECT_FALSE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
    EXPECT_EQ(createdIncidents(), 1);
    const auto report = ck::IncidentReporter::currentReporter().currentReport();
    // Guards the dereference below and shows that the claim's creation was answered, not just
    // requested.
    ASSERT_TRUE(report && report->createdIncidentResponse);
    EXPECT_TRUE(report->processGuideChoices.empty());
}

// The claim exists once its calculators are asked for: when they cannot be fetched, the customer
// is told that expenses can be sent later, the claim is archived, and the claim details follow.
TEST_F(TravelGuideFlow, CalculatorsThatCannotBeFetchedLeaveTheClaimArchivedAndGoOnToItsDetails)
{
    // A readable guide brings the claim past its creation, so the failure planted next hits only
    // the calculators.
    nextGuide(guide({group(1, {textQuestion(1)})}));
    testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/erstatningskalkulator/next-answer?method=GET&status=500",
                            testsupport::SandboxProcess::caFile(), "PUT", R"({"feilmelding":"Intern feil"})");
    const QStringList transcript = run({"SYKEHUS_NAVN=Hospiten Roca"});
    EXPECT_TRUE(transcript.contains("bot calculators-unavailable: Skademeldingen din er registrert, men jeg fikk ikke hentet "
                                    "spørsmålene om utgifter nå. Har du hatt utgifter, kan du sende dem til oss senere."))
        << qPrintable(transcript.join('\n'));
    EXPECT_FALSE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
    EXPECT_EQ(createdIncidents(), 1);
    EXPECT_EQ(requestsTo("/skademelding/arkiv/").size(), 1);
    int detailRequests = 0;
    // The pattern is anchored at both ends and allows one path segment after the insurance number
    // set by sandboxTravelRisc(), so deeper paths under the same number are not counted.
    for (const auto &entry : sandbox.requests())
        detailRequests += QRegularExpression("^/ip-web/skader/72380952/[^/]+$").match(entry.toObject().value("path").toString()).hasMatch();
    EXPECT_EQ(detailRequests, 1) << qPrintable(transcript.join('\n'));
}

} // namespace travelguideflowtest
