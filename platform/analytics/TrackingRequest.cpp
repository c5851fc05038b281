/*
 * Builds the parameters of tracking requests and writes them in the form in which they are stored
 * and sent. Each of the three builders starts from base() and adds its own fields over the custom
 * parameters. queryString() then encodes the result for storage, withTime() adds the creation time
 * at sending, and bulkBody() wraps a batch of these strings in JSON. The functions keep no state
 * between calls.
 */
#include "platform/analytics/TrackingRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace platform::analytics {

namespace {

// Pages of the app have no web address; the service wants one, so events get an app address.
const QString appUrlBase = QStringLiteral("app://solvarkin");

Parameters base(const QString &siteId, const std::optional<Parameters> &customParams)
{
    // Custom parameters first, so that none of them can replace a field of the request itself.
    Parameters parameters = customParams.value_or(Parameters{});
    // The request time belongs to withTime(), which appends it at sending; a custom value left
    // here could appear a second time in the query string.
    parameters.remove(QStringLiteral("cdt"));
    parameters.insert(QStringLiteral("idsite"), siteId);
    parameters.insert(QStringLiteral("rec"), QStringLiteral("1"));
    parameters.insert(QStringLiteral("apiv"), QStringLiteral("1"));
    return parameters;
}

// The service refuses a request time older than this without an access token.
constexpr qint64 maximumRequestAge = 23 * 3600;

// Makes sure exactly one slash is added when the path lacks a leading one: "claims/new" and
// "/claims/new" both end in "/claims/new" after the base, and a missing path gives just "/".
QString appUrl(const std::optional<QString> &path)
{
    const QString text = path.value_or(QString());
    return appUrlBase + (text.startsWith(QLatin1Char('/')) ? text : QLatin1Char('/') + text);
}

} // namespace

Parameters TrackingRequest::screenView(const QString &siteId, const TrackingEvent &event, const QString &contentGroup)
{
    Parameters parameters = base(siteId, event.customParams);
    parameters.insert(QStringLiteral("url"), appUrl(event.eventPath));
    parameters.insert(QStringLiteral("action_name"), event.eventDescription.value_or(QString()));
    parameters.insert(QStringLiteral("content_group"), contentGroup);
    return parameters;
}

Parameters TrackingRequest::customEvent(const QString &siteId, const TrackingEvent &event)
{
    Parameters parameters = base(siteId, event.customParams);
    const QString type = event.eventType.value_or(QString());
    // Read from the merged parameters, where base() has kept the app's own entries. The entry also
    // stays in the request under its own key.
    const QString customType = parameters.value(QString::fromLatin1(ServiceKeys::eventType));
    parameters.insert(QStringLiteral("url"), appUrl(event.eventPath));
    // The event category is the event's type, else the type the app set among its parameters.
    parameters.insert(QStringLiteral("e_c"),
                      !type.isEmpty() ? type : (!customType.isEmpty() ? customType : QStringLiteral("event")));
    // The action is the path as the app gave it, without the app address and without an added
    // slash, unlike the url field.
    parameters.insert(QStringLiteral("e_a"), event.eventPath.value_or(QString()));
    parameters.insert(QStringLiteral("e_n"), event.eventDescription.value_or(QString()));
    return parameters;
}

Parameters TrackingRequest::applicationEvent(const QString &siteId, ApplicationEvent kind,
                                             const QString &applicationName, const Parameters &customParams)
{
    Parameters parameters = base(siteId, customParams);
    QString action;
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added; without its own case, a new kind would be sent with an empty
    // action.
    switch (kind) {
    case ApplicationEvent::Start:
        action = QStringLiteral("start");
        break;
    case ApplicationEvent::Background:
        action = QStringLiteral("background");
        break;
    case ApplicationEvent::End:
        action = QStringLiteral("end");
        break;
    }
    parameters.insert(QStringLiteral("url"), appUrlBase + QLatin1Char('/'));
    parameters.insert(QStringLiteral("e_c"), QStringLiteral("application"));
    parameters.insert(QStringLiteral("e_a"), action);
    parameters.insert(QStringLiteral("e_n"), applicationName);
    return parameters;
}

// QMap iterates in key order, so equal parameters give equal text. For example, a = "x y" and b =
// "1" become "?a=x%20y&b=1". Encoding both sides keeps "&" and "=" inside a value from splitting
// the request.
QString TrackingRequest::queryString(const Parameters &parameters)
{
    QString text = QStringLiteral("?");
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // The text starts with "?", so a size above 1 means that a pair has already been written
        // and a separator is due.
        if (text.size() > 1)
            text += QLatin1Char('&');
        text += QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(it.value()));
    }
    return text;
}

QString TrackingRequest::withTime(const QString &queryString, qint64 createdAtSecs, qint64 nowSecs)
{
    // The limit is 82800 s: an entry 82799 s old still gets its time, one of 82800 s does not. A
    // creation time ahead of the clock, as after the clock was set back, is left out as well.
    if (nowSecs - createdAtSecs >= maximumRequestAge || createdAtSecs > nowSecs)
        return queryString;
    // Plain text can be appended because the stored string already holds parameters, and the
    // digits need no encoding.
    return queryString + QStringLiteral("&cdt=") + QString::number(createdAtSecs);
}

QByteArray TrackingRequest::bulkBody(const QList<QString> &queryStrings)
{
    QJsonArray requests;
    for (const QString &query : queryStrings)
        requests.append(query);
    return QJsonDocument(QJsonObject{{QStringLiteral("requests"), requests}}).toJson(QJsonDocument::Compact);
}

} // namespace platform::analytics
