// The claims framework ships inside the app: its requests name the app's version and build.
#include "SessionTestSupport.h"

#include <ClaimKit/core/NetURLSession.h>

#include <app/shell/Constants.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

// The back end's net/echo answers with a JSON body whose "headers" object holds what it received,
// so the user agent is checked as it was sent, not as the session was configured.
TEST(FrameworkUserAgent, TheFrameworksRequestsCarryTheAppsShortVersionAndBuild)
{
    sessiontest::Backend::shared();
    struct Outcome {
        QMutex mutex;
        std::optional<QByteArray> body;
        bool done = false;
    };
    // Shared with the completion handler, which holds its own reference: if the wait below times
    // out and the test returns, a late answer still writes to a live object.
    auto outcome = std::make_shared<Outcome>();
    const auto session = ck::NetURLSession::makeFrameworkSession();
    ck::URLRequest request;
    request.url = QUrl(svk::Constants::URLs::BASE() + "net/echo");
    auto task = session->dataTask(request, [outcome](auto data, auto, auto) {
        QMutexLocker lock(&outcome->mutex);
        outcome->body = data;
        outcome->done = true;
    });
    // Qt events are processed between polls, and the lock is held only for each look at the flag,
    // so the handler can get in.
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        QMutexLocker lock(&outcome->mutex);
        return outcome->done;
    }, 20000));
    QMutexLocker lock(&outcome->mutex);
    // Ends the test here when the request brought no data, before the body is dereferenced.
    ASSERT_TRUE(outcome->body);
    const QJsonObject headers = QJsonDocument::fromJson(*outcome->body).object().value("headers").toObject();
    // The app's bundle information file: short version "1.0.0", build "1".
    EXPECT_EQ(headers.value("user-agent").toString().toStdString(),
              ("Solvarkin/1.0.0 (1; iOS " + QSysInfo::productVersion() + ")").toStdString());
}
