#pragma once

#include "core/Logger.h"
#include "model/CoreDataEntity.h"
#include "model/DataManager.h"

#include <dispatch/Dispatch.h>

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

// Collects every log line the framework writes.
class RecordingLogOutput : public ck::LoggerOutputType {
public:
    QString identifier() const override { return QStringLiteral("Recording"); }
    void log(const QString &, const QString &message, ck::LogLevel level) override
    {
        std::lock_guard lock(mutex);
        lines << ck::rawValue(level).toUpper() + QStringLiteral(": ") + message;
    }
    QStringList take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    QStringList lines;
};

// A data manager on a fresh Documents folder, and a log that records.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        ck::DataManager::sharedManager().setApplicationDocumentsDirectory(documents.path());
        ck::Logger::removeAllOutputsForTesting();
        log = std::make_shared<RecordingLogOutput>();
        ck::Logger::addOutput(log);
    }

    void TearDown() override
    {
        ck::DataManager::sharedManager().resetDatabase();
        ck::Logger::removeAllOutputsForTesting();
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
