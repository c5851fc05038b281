// The process guide of a car damage claim, the first of the car's follow-up steps, as the back end
// may send it: a guide that cannot be read stops the claim in the error step with nothing sent,
// and a guide without questions is passed over, so the claim is saved all the same.
#include "CarCustomer.h"
#include "CarFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/car/CarFlow.h"
#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace ck;
using cartest::CarCustomer;

namespace carguideflowtest {

class CarGuideFlow : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        installCarFlow();
        IncidentReporter::currentReporter().prepareForCreatingReport(cartest::carRisc());
    }

    // What the sandbox answers to the next process guide asked for.
    void nextGuide(const QJsonObject &guide) const
    {
        testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/processguide/next-answer", testsupport::SandboxProcess::caFile(),
                                "PUT", QJsonDocument(guide).toJson(QJsonDocument::Compact));
    }

    // A parking damage picked in the incident step; runs until the customer has no answer left.
    QStringList run()
    {
        ChatController controller(ChatEventStoreController::eventStore(cartest::carRisc(), IncidentReporter::currentReporter()));
        CarCustomer customer(controller, {"q1-a1", "q1-a2", "AR2000", "MV028"}, QDateTime(QDate(2026, 11, 30), QTime(9, 0)));
        controller.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return customer.stuck || customer.leftChat; }, 30000))
            << qPrintable(customer.transcript.join('\n'));
        return customer.transcript;
    }

    int createdIncidents() const
    {
        int created = 0;
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            created += object.value("method").toString() == "POST" && object.value("path").toString().contains("/prosessguide/");
        }
        return created;
    }
};

QJsonObject guideWithGroups(const QJsonArray &groups)
{
    return QJsonObject{{"code", "PG-MV028"}, {"processName", "Parkering"}, {"visualGroups", groups}};
}

TEST_F(CarGuideFlow, AnUnreadableGuideEndsInTheErrorStepWithNothingSent)
{
    // The group's sequence sent as a text: the group, and every question in it, cannot be read.
    const QJsonObject question{{"code", "STED"}, {"controlType", "TextBox"}, {"dataType", "String"}, {"helpText", ""},
                               {"required", true}, {"visible", true}, {"sequence", 1}, {"label", "Hvor skjedde det?"},
                               {"multiSelect", false}};
    nextGuide(guideWithGroups({QJsonObject{{"id", "VG1"}, {"name", "Sted"}, {"sequence", "1"}, {"questions", QJsonArray{question}}}}));
    const QStringList transcript = run();
    EXPECT_TRUE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
    EXPECT_EQ(createdIncidents(), 0) << qPrintable(transcript.join('\n'));
    EXPECT_TRUE(log->messages(LogLevel::Error).join('\n').contains("Failed to fetch processguide"));
}

TEST_F(CarGuideFlow, AGuideWithoutQuestionsIsPassedOverAndTheClaimIsSaved)
{
    for (const QJsonArray &groups : {QJsonArray{}, QJsonArray{QJsonObject{{"id", "VG1"}, {"name", "Tom"}, {"sequence", 1}, {"questions", QJsonArray{}}}}}) {
        SCOPED_TRACE(QJsonDocument(groups).toJson().toStdString());
        sandbox.clearRequests();
        IncidentReporter::currentReporter().prepareForCreatingReport(cartest::carRisc());
        nextGuide(guideWithGroups(groups));
        const QStringList transcript = run();
        EXPECT_FALSE(transcript.contains("offered error-event [error-event-action]")) << qPrintable(transcript.join('\n'));
        EXPECT_EQ(createdIncidents(), 1) << qPrintable(transcript.join('\n'));
        const auto report = IncidentReporter::currentReporter().currentReport();
        ASSERT_TRUE(report && report->createdIncidentResponse) << qPrintable(transcript.join('\n'));
        EXPECT_TRUE(report->processGuideChoices.empty());
    }
}

} // namespace carguideflowtest
