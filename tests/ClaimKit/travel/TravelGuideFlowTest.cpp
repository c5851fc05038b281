// The process guide of a travel claim as the back end may send it: a guide that cannot be read
// stops the claim in the error step with nothing sent and no thanks for answers never given; a
// guide without questions is passed over and the claim goes on. No position is needed here.
#include "TravelTestSupport.h"

#include "../processguide/GuideCustomer.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"

using namespace ck;
using traveltest::TravelTest;

namespace travelguideflowtest {

const QString kThanks = QStringLiteral("bot q1: Takk for svarene! Nå sender jeg skademeldingen din til oss.");

class TravelGuideFlow : public TravelTest {
protected:
    void nextGuide(const QJsonObject &guide) const
    {
        testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/processguide/next-answer", testsupport::SandboxProcess::caFile(),
                                "PUT", QJsonDocument(guide).toJson(QJsonDocument::Compact));
    }

    // A hospital stay reported without emergency help, the guide answered with what it asks.
    QStringList run(const QStringList &guideChoices)
    {
        ChatController controller(std::make_shared<TIMasterChatEventStore>(IncidentReporter::currentReporter()));
        guidetest::GuideCustomer customer(controller, QStringList{"q1-a2", "q1-a1", "RE1000", "RE120"} + guideChoices
                                                          + QStringList{"q2-a1", "q1-a1"});
        controller.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return customer.leftChat || customer.stuck; }, kWaitMs))
            << qPrintable(customer.transcript.join('\n'));
        return customer.transcript;
    }

    int createdIncidents() const
    {
        int created = 0;
        for (const auto &entry : requestsTo("/prosessguide/re/"))
            created += entry.toObject().value("method").toString() == "POST";
        return created;
    }
};

QJsonObject group(const QJsonValue &sequence, const QJsonArray &questions)
{
    return QJsonObject{{"id", "VG1"}, {"name", "Sykehus"}, {"sequence", sequence}, {"questions", questions}};
}

QJsonObject guide(const QJsonArray &groups)
{
    return QJsonObject{{"code", "PG-RE120"}, {"processName", "Sykehusinnleggelse"}, {"visualGroups", groups}};
}

QJsonObject textQuestion(const QJsonValue &sequence)
{
    return QJsonObject{{"code", "SYKEHUS_NAVN"}, {"controlType", "TextBox"}, {"dataType", "String"}, {"helpText", ""},
                       {"required", true}, {"visible", true}, {"sequence", sequence}, {"label", "Hvilket sykehus?"},
                       {"multiSelect", false}};
}

TEST_F(TravelGuideFlow, AGuideThatCannotBeReadEndsInTheErrorStepWithNothingSent)
{
    struct Case {
        const char *name;
        QJsonObject guide;
    };
    const Case cases[] = {
        {"the group's sequence as a text", guide({group("1", {textQuestion(1)})})},
        {"the group's sequence out of range", guide({group(1e300, {textQuestion(1)})})},
        {"the question's sequence as a text", guide({group(1, {textQuestion("1")})})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.clearRequests();
        ck::IncidentReporter::currentReporter().prepareForCreatingReport(traveltest::sandboxTravelRisc());
        nextGuide(c.guide);
        const QStringList transcript = run({"SYKEHUS_NAVN=Hospiten Roca"});
        EXPECT_TRUE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
        EXPECT_FALSE(transcript.contains(kThanks)) << qPrintable(transcript.join('\n'));
        EXPECT_EQ(createdIncidents(), 0);
    }
}

TEST_F(TravelGuideFlow, AGuideWithoutQuestionsIsPassedOverAndTheClaimGoesOn)
{
    nextGuide(guide({group(1, {})}));
    const QStringList transcript = run({});
    EXPECT_TRUE(transcript.contains(kThanks)) << qPrintable(transcript.join('\n'));
    EXPECT_FALSE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
    EXPECT_EQ(createdIncidents(), 1);
    const auto report = ck::IncidentReporter::currentReporter().currentReport();
    ASSERT_TRUE(report && report->createdIncidentResponse);
    EXPECT_TRUE(report->processGuideChoices.empty());
}

} // namespace travelguideflowtest
