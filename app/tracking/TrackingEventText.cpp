/*
 * Writes events and parameter maps as single diagnostic texts. Texts are quoted and escaped one by
 * one, then joined with their labels, and the event form reuses the map form for its parameters.
 */
#include "app/tracking/TrackingEventText.h"

namespace svk {

namespace {

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes must be doubled first; in the other order, the ones added before quotes would be
    // doubled too. The text a"b comes out as "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString optionalText(const std::optional<QString> &value)
{
    return value ? QStringLiteral("Optional(") + quoted(*value) + QLatin1Char(')') : QStringLiteral("nil");
}

} // namespace

QString toString(const platform::analytics::Parameters &parameters)
{
    if (parameters.isEmpty())
        return QStringLiteral("[:]");
    QStringList entries;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        entries.append(quoted(it.key()) + QStringLiteral(": ") + quoted(it.value()));
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString toString(const TrackingEvent &event)
{
    // A present but empty map gives Optional([:]), which keeps it distinct from an absent one,
    // written as nil.
    const QString parameters = event.customParams
        ? QStringLiteral("Optional(") + toString(*event.customParams) + QLatin1Char(')')
        : QStringLiteral("nil");
    return QStringLiteral("{eventPath: ") + optionalText(event.eventPath) + QStringLiteral(", eventType: ")
        + optionalText(event.eventType) + QStringLiteral(", eventDescription: ") + optionalText(event.eventDescription)
        + QStringLiteral(", customParams: ") + parameters + QLatin1Char('}');
}

} // namespace svk
