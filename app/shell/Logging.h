#pragma once

#include <QString>

#include <version>
#ifdef __cpp_lib_source_location
#include <source_location>
#endif

namespace svk {

// The function text of a log line: the caller's function name unless the caller names one.
class LogFunction {
public:
#ifdef __cpp_lib_source_location
    LogFunction(std::source_location location = std::source_location::current());
#else
    // A compiler without the builtin behind std::source_location (clang 14 with this standard
    // library, which the fuzz targets build with) names the caller through an older builtin.
    struct CallerName {
        const char *function;
    };
    LogFunction(CallerName caller = CallerName{__builtin_FUNCTION()});
#endif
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
