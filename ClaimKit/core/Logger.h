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
};

// Prints Error lines to standard output and drops every other level.
class ConsoleLoggerOutput : public LoggerOutputType {
public:
    explicit ConsoleLoggerOutput(QString identifier = QStringLiteral("Console Logger"));
    QString identifier() const override { return m_identifier; }
    void log(const QString &prefix, const QString &message, LogLevel level) override;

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

#define CK_LOG_DEBUG(message) ::ck::Logger::debug((message), __FILE__, QString::fromLatin1(__func__), __LINE__)
#define CK_LOG_WARN(message) ::ck::Logger::warn((message), __FILE__, QString::fromLatin1(__func__), __LINE__)
#define CK_LOG_ERROR(message) ::ck::Logger::error((message), __FILE__, QString::fromLatin1(__func__), __LINE__)
// With an explicit function name, for lines whose prefix names an operation of the interface.
#define CK_LOG_DEBUG_IN(function, message) ::ck::Logger::debug((message), __FILE__, QStringLiteral(function), __LINE__)
#define CK_LOG_ERROR_IN(function, message) ::ck::Logger::error((message), __FILE__, QStringLiteral(function), __LINE__)
