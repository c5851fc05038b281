/*
 * Clicks through a whole claim on the chat screen, then checks the request the back end recorded
 * and the report the app keeps against those clicks and the driver's car.
 */
#include "ChatScreenDriver.h"
#include "../../core/SandboxFixture.h"

#include "ClaimKit/chat/IncidentReporter.h"

#include <QJsonDocument>

using chatui::ChatScreenDriver;

namespace chatsandboxtest {

class ChatAgainstTheSandbox : public SandboxTest {
protected:
    // Takes the first recorded POST whose path contains "/prosessguide/". The record holds the
    // body as a string, so it is parsed here a second time.
    QJsonObject createdIncidentBody() const
    {
        for (const auto &entry : backEndRequests()) {
            const QJsonObject object = entry.toObject();
            if (object.value("method").toString() == "POST" && object.value("path").toString().contains("/prosessguide/"))
                return QJsonDocument::fromJson(object.value("body").toString().toUtf8()).object();
        }
        // Without such a request, lookups in this empty object give empty strings, so the
        // expectations fail with a readable difference.
        return {};
    }
};

// The same customer against the sandbox back end: the picker's choices come from it and the
// claim is created there with the customer's answers.
TEST_F(ChatAgainstTheSandbox, SharedClaimStepsCreateTheClaim)
{
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("sandbox"));
    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a1"))) << qPrintable(chat.transcript().join('\n'));
    ASSERT_TRUE(chat.answer(QStringLiteral("AR1000"))) << qPrintable(chat.transcript().join('\n'));
    chat.shot(QStringLiteral("what-happened"));
    ASSERT_TRUE(chat.answer(QStringLiteral("MV004"))) << qPrintable(chat.transcript().join('\n'));
    ASSERT_TRUE(chat.answer(QStringLiteral("q2-a1"))) << qPrintable(chat.transcript().join('\n'));
    chat.shot(QStringLiteral("claim-sent"));

    EXPECT_TRUE(chat.transcriptHas(QStringLiteral("customer: Kollisjon med annet kjøretøy")));
    const QJsonObject answers = createdIncidentBody().value("besvarelse").toObject();
    EXPECT_EQ(answers.value("hendelsekode").toString(), QStringLiteral("AR1000"));
    EXPECT_EQ(answers.value("ulykkeskode").toString(), QStringLiteral("MV004"));
    // No click supplies this value: it is the registrationNumber that carRisc() sets on the risk.
    EXPECT_EQ(answers.value("regnr").toString(), QStringLiteral("AB12345"));
    auto report = ck::IncidentReporter::currentReporter().currentReport();
    // Stops the test here, as the next line dereferences both pointers.
    ASSERT_TRUE(report && report->createdIncidentResponse);
    // The prefix is carRisc()'s insuranceNumber, 80001; whatever follows the comma is accepted.
    EXPECT_TRUE(report->createdIncidentResponse->claimNumber.startsWith(QStringLiteral("80001,")));
}

} // namespace chatsandboxtest
