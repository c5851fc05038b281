/*
 * Keeps a process-wide list of log outputs and sends each line to those that want its level. The
 * debug, warn and error calls all go through dispatch, which works on a snapshot of the list and
 * builds the position prefix only when an output takes the line. One mutex guards every access to
 * the list.
 */
#include "ClaimKit/core/Logger.h"

#include <cstdio>
#include <mutex>

namespace ck {

namespace {

// The mutex and the list are function-local statics, built on first use, so logging works even
// from the initialiser of another static object.
std::mutex &outputsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Logger::Output> &outputList()
{
    static std::vector<Logger::Output> list;
    return list;
}

// Trailing slashes are removed first: "/a/b/" gives "b", "/" stays "/", and a name without a slash
// is returned whole.
QString lastPathComponent(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 || trimmed == QStringLiteral("/") ? trimmed : trimmed.mid(slash + 1);
}

void dispatch(const char *file, const QString &function, int line, const QString &message, LogLevel level,
              const std::optional<QString> &outputIdentifier)
{
    QString prefix;
    // outputs() returns a copy, so the mutex is free while an output writes and log() may itself
    // call the Logger. The shared pointers in the copy keep the outputs alive even if the list is
    // cleared meanwhile.
    for (const auto &output : Logger::outputs()) {
        if ((outputIdentifier && output->identifier() != *outputIdentifier) || !output->wants(level))
            continue;
        // A null prefix means not built yet. Logger::prefix never returns null, so the text is
        // built at most once per line, however many outputs take it.
        if (prefix.isNull())
            prefix = Logger::prefix(QString::fromUtf8(file), function, line);
        output->log(prefix, message, level);
    }
}

} // namespace

QString rawValue(LogLevel level)
{
    switch (level) {
    case LogLevel::Error: return QStringLiteral("Error");
    case LogLevel::Warn: return QStringLiteral("Warn");
    case LogLevel::Debug: return QStringLiteral("Debug");
    case LogLevel::Info: return QStringLiteral("Info");
    }
    return {};
}

std::optional<LogLevel> logLevelFromRawValue(const QString &raw)
{
    // Compares with rawValue() so that the spellings stand in one place. The match is
    // case-sensitive: "Warn" is found, "warn" is not.
    for (LogLevel level : {LogLevel::Error, LogLevel::Warn, LogLevel::Debug, LogLevel::Info}) {
        if (rawValue(level) == raw)
            return level;
    }
    return std::nullopt;
}

ConsoleLoggerOutput::ConsoleLoggerOutput(QString identifier) : m_identifier(std::move(identifier)) {}

QString ConsoleLoggerOutput::line(const QString &prefix, const QString &message, LogLevel level)
{
    return prefix + u' ' + rawValue(level).toUpper() + QStringLiteral(": ") + message;
}

void ConsoleLoggerOutput::log(const QString &prefix, const QString &message, LogLevel level)
{
    // Checked here as well as in wants(), because log() can be called directly.
    if (level != LogLevel::Error)
        return;
    const QByteArray text = line(prefix, message, level).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void Logger::addOutput(Output output)
{
    if (!output)
        return;
    // The search and the insertion share one lock; otherwise two threads could both find the
    // identifier free and register it twice.
    std::lock_guard lock(outputsMutex());
    for (const auto &registered : outputList()) {
        if (registered->identifier() == output->identifier())
            return;
    }
    outputList().push_back(std::move(output));
}

bool Logger::wants(LogLevel level, const std::optional<QString> &outputIdentifier)
{
    // The outputs' identifier() and wants() run with the mutex held, and std::mutex is not
    // recursive, so neither may call back into the Logger.
    std::lock_guard lock(outputsMutex());
    for (const auto &output : outputList()) {
        if ((!outputIdentifier || output->identifier() == *outputIdentifier) && output->wants(level))
            return true;
    }
    return false;
}

std::vector<Logger::Output> Logger::outputs()
{
    std::lock_guard lock(outputsMutex());
    return outputList();
}

void Logger::removeAllOutputsForTesting()
{
    std::lock_guard lock(outputsMutex());
    outputList().clear();
}

QString Logger::prefix(const QString &file, const QString &function, int line)
{
    return QStringLiteral("([") + lastPathComponent(file) + u' ' + function + QStringLiteral("] line: ")
        + QString::number(line) + u')';
}

void Logger::debug(const QString &message, const char *file, const QString &function, int line,
                   const std::optional<QString> &outputIdentifier)
{
    dispatch(file, function, line, message, LogLevel::Debug, outputIdentifier);
}

void Logger::warn(const QString &message, const char *file, const QString &function, int line,
                  const std::optional<QString> &outputIdentifier)
{
    dispatch(file, function, line, message, LogLevel::Warn, outputIdentifier);
}

void Logger::error(const QString &message, const char *file, const QString &function, int line,
                   const std::optional<QString> &outputIdentifier)
{
    dispatch(file, function, line, message, LogLevel::Error, outputIdentifier);
}

} // namespace ck
