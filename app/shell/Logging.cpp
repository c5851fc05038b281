/*
 * Builds one text line from the caller's name, a marker and the message and writes it to standard
 * output. The name is shortened when the LogFunction is made, the user default is read later in
 * writeLine.
 */
#include "app/shell/Logging.h"

#include <platform/defaults/UserDefaults.h>

#include <cstdio>

namespace svk {

namespace {

// "void svk::CacheManager::saveContext(int)" -> "saveContext()"
QString shortFunctionName(const char *signature)
{
    QString text = QString::fromUtf8(signature);
    // The parameter list goes first, because its types may hold spaces and "::" that the searches
    // from the end would find. A bare name passes through unchanged and only gains "()".
    const auto open = text.indexOf(QLatin1Char('('));
    if (open >= 0)
        text.truncate(open);
    const auto space = text.lastIndexOf(QLatin1Char(' '));
    if (space >= 0)
        text.remove(0, space + 1);
    const auto scope = text.lastIndexOf(QLatin1String("::"));
    if (scope >= 0)
        text.remove(0, scope + 2);
    return text + QStringLiteral("()");
}

void writeLine(const QString &function, const char *marker, const QString &message)
{
    if (!platform::UserDefaults::standard().boolForKey(QStringLiteral("loggingEnabled")))
        return;
    const QByteArray line = (function + QString::fromUtf8(marker) + message + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Flushed at each line, so that lines do not wait in the buffer when the output is a pipe or
    // file.
    std::fflush(stdout);
}

} // namespace

#ifdef __cpp_lib_source_location
LogFunction::LogFunction(std::source_location location)
    : m_name(shortFunctionName(location.function_name()))
{
}
#else
LogFunction::LogFunction(CallerName caller)
    : m_name(shortFunctionName(caller.function))
{
}
#endif

void logInfo(const QString &message, const LogFunction &function)
{
    writeLine(function.name(), ":\U0001F499 ", message);
}

void logError(const QString &message, const LogFunction &function)
{
    writeLine(function.name(), ":\U0001F534\U0001F534\U0001F534 ", message);
}

} // namespace svk
