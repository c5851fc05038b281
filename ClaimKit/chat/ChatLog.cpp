/*
 * Prints chat log lines with their call site through Qt's debug and warning output.
 */
#include "chat/ChatLog.h"

#include <QDebug>

namespace ck::chatlog {

void debug(const QString &message, const char *file, const char *function, int line)
{
    // The message is filled in last, so a "%1" inside it stays as written.
    qDebug().noquote() << QStringLiteral("([%1 %2] line: %3) DEBUG: %4").arg(QString::fromUtf8(file), QString::fromUtf8(function)).arg(line).arg(message);
}

void error(const QString &message, const char *file, const char *function, int line)
{
    qWarning().noquote() << QStringLiteral("([%1 %2] line: %3) ERROR: %4").arg(QString::fromUtf8(file), QString::fromUtf8(function)).arg(line).arg(message);
}

} // namespace ck::chatlog
