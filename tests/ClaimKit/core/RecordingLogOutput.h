#pragma once

#include <ClaimKit/core/Logger.h>

#include <QMutex>
#include <QStringList>

#include <memory>

// Collects every log line (level, prefix, message) for a test to read back.
class RecordingLogOutput : public ck::LoggerOutputType {
public:
    struct Line {
        ck::LogLevel level;
        QString prefix;
        QString message;
    };

    explicit RecordingLogOutput(QString identifier = QStringLiteral("Test Recorder")) : m_identifier(std::move(identifier)) {}

    // Registers a fresh recorder as the only output.
    static std::shared_ptr<RecordingLogOutput> install()
    {
        ck::Logger::removeAllOutputsForTesting();
        auto output = std::make_shared<RecordingLogOutput>();
        ck::Logger::addOutput(output);
        return output;
    }

    QString identifier() const override { return m_identifier; }
    void log(const QString &prefix, const QString &message, ck::LogLevel level) override
    {
        QMutexLocker lock(&m_mutex);
        m_lines.append({level, prefix, message});
    }

    QList<Line> lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList messages(std::optional<ck::LogLevel> level = std::nullopt) const
    {
        QStringList result;
        for (const auto &line : lines()) {
            if (!level || line.level == *level)
                result << line.message;
        }
        return result;
    }
    // Every line as one text, for "nothing secret in the log" checks.
    QString allText() const
    {
        QString text;
        for (const auto &line : lines())
            text += line.prefix + u' ' + line.message + u'\n';
        return text;
    }

private:
    QString m_identifier;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};
