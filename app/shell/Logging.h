#pragma once

#include <QString>

namespace svk {

// The name of the calling function, filled in by the compiler where the call is written (the
// builtin behind std::source_location, which clang 14 with this standard library lacks).
struct CallerName {
    const char *function;
};

// The function text of a log line: the caller's function name unless the caller names one.
class LogFunction {
public:
    LogFunction(CallerName caller = CallerName{__builtin_FUNCTION()});
    LogFunction(const char *name) : m_name(QString::fromUtf8(name)) {}
    LogFunction(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// Developer log lines on the standard output, written only while the Boolean user default
// "loggingEnabled" is true (read at every call). The line is the function text, the marker and the
// message. Never pass a secret.
void logInfo(const QString &message, const LogFunction &function = LogFunction());
void logError(const QString &message, const LogFunction &function = LogFunction());

} // namespace svk
