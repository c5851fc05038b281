#pragma once

// The token controller's flows against the sandbox, shared by the tests of its requests
// (TokenControllerTest.cpp) and of the device registrations' notes (DeviceRegistrationsTest.cpp).
#include "SessionTestSupport.h"

#include <app/session/DeviceRegistrations.h>
#include <app/session/KeychainManager.h>
#include <app/session/StoredPreferences.h>

#include <platform/net/UrlSession.h>

#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

namespace tokenflows {

inline const QStringList tokenNotifications = {"tokencreated", "tokendeletedfinished", "COULD_NOT_RETRIEVE_TOKEN"};

// Holds the sandbox's answers to `path` until the app's request to it has arrived; then the shared
// session's requests that start from then on give up after a second without an answer, and the
// held answer goes: the request that follows it (the next step of a flow) has the short time-out,
// the one held and those before it the usual one. The time-out is restored as the object goes.
class ShortTimeOutAfter {
public:
    explicit ShortTimeOutAfter(QString path)
        : m_path(std::move(path))
        , m_original(platform::UrlSession::shared()->configuration())
    {
        EXPECT_TRUE(sessiontest::Backend::shared().holdAnswers(m_path));
    }
    ~ShortTimeOutAfter()
    {
        platform::UrlSession::shared()->setConfiguration(m_original);
        if (!m_released)
            sessiontest::Backend::shared().letAnswersGo(m_path);
    }
    ShortTimeOutAfter(const ShortTimeOutAfter &) = delete;
    ShortTimeOutAfter &operator=(const ShortTimeOutAfter &) = delete;

    bool shortenAndLetGo()
    {
        const bool arrived = QTest::qWaitFor([&] {
            for (const QJsonValue &request : sessiontest::Backend::shared().arrivedRequests()) {
                if (request.toObject().value("path").toString() == m_path)
                    return true;
            }
            return false;
        }, 15000);
        platform::UrlSessionConfiguration quick = m_original;
        quick.timeoutIntervalForRequest = 1;
        platform::UrlSession::shared()->setConfiguration(quick);
        m_released = true;
        return sessiontest::Backend::shared().letAnswersGo(m_path) && arrived;
    }

private:
    QString m_path;
    platform::UrlSessionConfiguration m_original;
    bool m_released = false;
};

} // namespace tokenflows

class TokenFlows : public ::testing::Test {
protected:
    void SetUp() override
    {
        sessiontest::Backend::shared().startClean();
        sessiontest::Backend::shared().signInOnTheWeb();
        svk::StoredPreferences().setOwedDeviceRemovals({});
        svk::StoredPreferences().setDeviceRequestsInDoubt({});
        // A removal whose registration is in doubt goes again only where a test asks for it.
        svk::DeviceRegistrations::setRetryForTesting(std::nullopt);
    }
    void TearDown() override
    {
        EXPECT_TRUE(sessiontest::owedRemovalsEnded());
        svk::DeviceRegistrations::setRetryForTesting(
            svk::DeviceRegistrations::Backoff{svk::DeviceRegistrations::firstRetryMs, svk::DeviceRegistrations::longestRetryMs});
        svk::KeychainManager::sharedManager().clear();
    }
};
