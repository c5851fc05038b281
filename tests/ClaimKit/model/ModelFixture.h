#pragma once

#include "RecordingLogOutput.h"

#include "ClaimKit/core/Logger.h"
#include "ClaimKit/model/CoreDataEntity.h"
#include "ClaimKit/model/DataManager.h"

#include <platform/dispatch/Dispatch.h>

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


// A data manager on a fresh Documents folder, and a log that records.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        ck::DataManager::sharedManager().setApplicationDocumentsDirectory(documents.path());
        log = RecordingLogOutput::install();
    }

    void TearDown() override
    {
        ck::DataManager::sharedManager().resetDatabase();
        ck::Logger::removeAllOutputsForTesting();
    }

    // The lines logged since the last call, as "LEVEL: message".
    QStringList takeLog()
    {
        QStringList lines;
        for (const auto &line : log->lines())
            lines << ck::rawValue(line.level).toUpper() + QStringLiteral(": ") + line.message;
        log = RecordingLogOutput::install();
        return lines;
    }

    ck::DataManager &manager() { return ck::DataManager::sharedManager(); }
    ck::ContextPtr mainContext() { return manager().managedObjectContext(); }

    // Runs an import and waits for its completion.
    struct Outcome {
        int calls = 0;
        bool onMainQueue = false;
        std::optional<ck::RequestError> error;
    };
    template <typename Start>
    Outcome await(Start start)
    {
        auto outcome = std::make_shared<Outcome>();
        auto calls = std::make_shared<std::atomic_int>(0);
        start([outcome, calls](const std::optional<ck::RequestError> &error) {
            outcome->onMainQueue = platform::MainQueue::isCurrent();
            outcome->error = error;
            ++*calls;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *calls > 0; }, 5000));
        // Let what the import queued behind the completion run, so a second call would show.
        auto drained = std::make_shared<std::atomic_bool>(false);
        platform::MainQueue::async([drained] { *drained = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return drained->load(); }, 5000));
        outcome->calls = *calls;
        return *outcome;
    }

    static QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }
    static QJsonArray array(const char *json) { return QJsonDocument::fromJson(json).array(); }

    QTemporaryDir documents;
    std::shared_ptr<RecordingLogOutput> log;
};
