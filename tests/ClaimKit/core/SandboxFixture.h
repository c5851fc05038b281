#pragma once

#include "CheckedFixture.h"
#include "HttpsFetch.h"
#include "RecordingLogOutput.h"
#include "SandboxProcess.h"
#include "TestHost.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/location/Geocoder.h>
#include <ClaimKit/core/NetworkManager.h>
#include <ClaimKit/core/TaskManager.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

// A sandbox back end on a free port, a host delegate pointing at it through the development
// host mapping, and a log recorder. What a test leaves under way is named before its fixture's
// tear-down (CheckedFixture.h).
class SandboxTest : public testsupport::CheckedFixture {
protected:
    static constexpr int kWaitMs = 15000;

    // One sandbox for the suite: stopping one waits for its kept-alive connections.
    static void SetUpTestSuite() { s_sandbox = new testsupport::SandboxProcess; }
    static void TearDownTestSuite()
    {
        delete s_sandbox;
        s_sandbox = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_sandbox && s_sandbox->isRunning());
        setCsrfAnswer("<csrfToken><value>sandbox-csrf-token</value></csrfToken>");
        sandbox.clearRequests();
        auto &overrides = platform::DevelopmentOverrides::shared();
        overrides.extraCaFile = testsupport::SandboxProcess::caFile();
        overrides.connectTo = {QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())};
        // The app hands the geocoder its address at start; the sandbox answers it on the web host.
        platform::Geocoder::setBaseUrl(QUrl(QStringLiteral("https://www.solvarkin.test/geocoder/")));
        host = TestHost::install();
        log = RecordingLogOutput::install();
    }
    // The task manager's queue holds what a test's fetches have yet to send; a fixture cancels it.
    bool workUnderWay() const override { return ck::TaskManager::sharedManager().unfinishedTaskCount() > 0; }
    void tearDownAfterCheck() override
    {
        ck::setFrameworkDelegate(nullptr);
        ck::NetworkManager::setSessionForTesting(nullptr);
        ck::Logger::removeAllOutputsForTesting();
    }

    // What the sandbox answers to the next CSRF-token requests.
    void setCsrfAnswer(const QByteArray &xml) const
    {
        testsupport::httpsFetch(sandbox.baseUrl() + "/__sandbox/claimkit/csrf", testsupport::SandboxProcess::caFile(), "PUT", xml);
    }

    // The requests the sandbox saw for the back end (its own test helpers left out).
    QJsonArray backEndRequests() const
    {
        QJsonArray result;
        for (const auto &entry : sandbox.requests()) {
            if (entry.toObject().value("path").toString().startsWith("/ip-web/"))
                result.append(entry);
        }
        return result;
    }
    static QString header(const QJsonValue &entry, const char *name)
    {
        return entry.toObject().value("headers").toObject().value(QString::fromLatin1(name).toLower()).toString();
    }

    static inline testsupport::SandboxProcess *s_sandbox = nullptr;
    testsupport::SandboxProcess &sandbox = *s_sandbox;
    std::shared_ptr<TestHost> host;
    std::shared_ptr<RecordingLogOutput> log;
};
