/*
 * Sends requests over HTTPS to a running sandbox and checks how its tracking route answers bulk
 * bodies, unusable bodies and single requests in the query string, then reads the request log to
 * see that the body was kept.
 */
#include "HttpsFetch.h"
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using testsupport::httpsFetch;
using testsupport::SandboxProcess;

TEST(SandboxCollectorRoute, AnswersAsTheBulkTrackingEndpoint)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    const QString endpoint = sandbox.baseUrl() + QStringLiteral("/matomo.php");

    const auto bulk = httpsFetch(endpoint, SandboxProcess::caFile(), "POST",
                                 R"({"requests":["?idsite=1&rec=1&e_c=x","?rec=1","?idsite=2&rec=1"]})");
    ASSERT_EQ(bulk.status, 200);
    const QJsonObject answer = QJsonDocument::fromJson(bulk.body).object();
    EXPECT_EQ(answer.value("status").toString(), "success");
    // The second query has no idsite, so index 1 is invalid and the other two count as tracked.
    EXPECT_EQ(answer.value("tracked").toInt(), 2);
    EXPECT_EQ(answer.value("invalid").toInt(), 1);
    EXPECT_EQ(answer.value("invalid_indices").toArray(), QJsonArray{1});

    // None of these is an object with a requests array: the key is missing, the text doesn't
    // parse, the value is a string, or the root is an array.
    for (const char *body : {"{}", "not json", R"({"requests":"?idsite=1"})", "[]"})
        EXPECT_EQ(httpsFetch(endpoint, SandboxProcess::caFile(), "POST", body).status, 400) << body;

    EXPECT_EQ(httpsFetch(endpoint + QStringLiteral("?idsite=1&rec=1&action_name=x"), SandboxProcess::caFile()).status, 204);
    EXPECT_EQ(httpsFetch(endpoint + QStringLiteral("?action_name=x"), SandboxProcess::caFile()).status, 400);

    // What arrived is in the request log.
    const QJsonObject first = sandbox.requests().at(0).toObject();
    EXPECT_EQ(first.value("path").toString(), "/matomo.php");
    EXPECT_TRUE(QByteArray::fromBase64(first.value("bodyBase64").toString().toLatin1()).contains("e_c=x"));
}
