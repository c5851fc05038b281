#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ck {

enum class LogLevel { Error, Warn, Debug, Info };

QString rawValue(LogLevel level);
std::optional<LogLevel> logLevelFromRawValue(const QString &raw);

// Where log lines go. Outputs are registered by identifier; the output decides what it shows.
class LoggerOutputType {
public:
    virtual ~LoggerOutputType() = default;
    virtual QString identifier() const = 0;
    virtual void log(const QString &prefix, const QString &message, LogLevel level) = 0;
    // Whether lines of this level are shown or kept; the line's text is built only when an output
    // wants it.
    virtual bool wants(LogLevel level) const
    {
        Q_UNUSED(level);
        return true;
    }
};

// Prints Error lines to standard output and drops every other level.
class ConsoleLoggerOutput : public LoggerOutputType {
public:
    explicit ConsoleLoggerOutput(QString identifier = QStringLiteral("Console Logger"));
    QString identifier() const override { return m_identifier; }
    void log(const QString &prefix, const QString &message, LogLevel level) override;
    bool wants(LogLevel level) const override { return level == LogLevel::Error; }

    // The line the output prints for an Error.
    static QString line(const QString &prefix, const QString &message, LogLevel level);

private:
    QString m_identifier;
};

// The framework's logging facade. Call sites use the CK_LOG_* macros, which fill in the position.
class Logger {
public:
    using Output = std::shared_ptr<LoggerOutputType>;

    // Ignored when an output with the same identifier is registered already.
    static void addOutput(Output output);
    static std::vector<Output> outputs();
    // Whether any registered output (or the one named) wants lines of this level. The CK_LOG_*
    // macros ask first and build no text when none does; callers that build a costly text
    // themselves ask too.
    static bool wants(LogLevel level, const std::optional<QString> &outputIdentifier = std::nullopt);

    static void debug(const QString &message, const char *file, const QString &function, int line,
                      const std::optional<QString> &outputIdentifier = std::nullopt);
    static void warn(const QString &message, const char *file, const QString &function, int line,
                     const std::optional<QString> &outputIdentifier = std::nullopt);
    static void error(const QString &message, const char *file, const QString &function, int line,
                      const std::optional<QString> &outputIdentifier = std::nullopt);

    // "([File.cpp function] line: 12)"
    static QString prefix(const QString &file, const QString &function, int line);

    // For tests: forget every output.
    static void removeAllOutputsForTesting();
};

} // namespace ck

// The message is evaluated only when an output wants the level.
#define CK_LOG_AT(level, call, message, function)                                                          \
    do {                                                                                                   \
        if (::ck::Logger::wants(level))                                                                    \
            ::ck::Logger::call((message), __FILE__, (function), __LINE__);                                 \
    } while (false)
#define CK_LOG_DEBUG(message) CK_LOG_AT(::ck::LogLevel::Debug, debug, message, QString::fromLatin1(__func__))
#define CK_LOG_WARN(message) CK_LOG_AT(::ck::LogLevel::Warn, warn, message, QString::fromLatin1(__func__))
#define CK_LOG_ERROR(message) CK_LOG_AT(::ck::LogLevel::Error, error, message, QString::fromLatin1(__func__))
// With an explicit function name, for lines whose prefix names an operation of the interface.
#define CK_LOG_DEBUG_IN(function, message) CK_LOG_AT(::ck::LogLevel::Debug, debug, message, QStringLiteral(function))
#define CK_LOG_ERROR_IN(function, message) CK_LOG_AT(::ck::LogLevel::Error, error, message, QStringLiteral(function))
