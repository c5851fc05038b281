#pragma once

#include "platform/analytics/TrackingEvent.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform::analytics {

// The tracking requests of the service's HTTP API (Matomo's): one request per event, written as the
// query string "?key=value&..." that a bulk request carries.
struct TrackingRequest {
    enum class ApplicationEvent { Start, Background, End };

    static Parameters screenView(const QString &siteId, const TrackingEvent &event, const QString &contentGroup);
    static Parameters customEvent(const QString &siteId, const TrackingEvent &event);
    static Parameters applicationEvent(const QString &siteId, ApplicationEvent kind, const QString &applicationName,
                                       const Parameters &customParams);

    // The request as sent: with the time it was made ("cdt") while the service takes that time
    // without an access token (less than a day ago); an older one is counted at the time it
    // arrives instead of being refused.
    static QString withTime(const QString &queryString, qint64 createdAtSecs, qint64 nowSecs);

    // Keys and values percent-encoded.
    static QString queryString(const Parameters &parameters);
    // The JSON body of a bulk request: {"requests": ["?...", ...]}.
    static QByteArray bulkBody(const QList<QString> &queryStrings);
};

} // namespace platform::analytics
