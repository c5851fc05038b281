#pragma once

#include "analytics/TrackingEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace platform::analytics {

// The tracking requests of the service's HTTP API (Matomo's): one request per event, written as the
// query string "?key=value&..." that a bulk request carries.
struct TrackingRequest {
    enum class ApplicationEvent { Start, Background, End };

    static Parameters screenView(const QString &siteId, const TrackingEvent &event, const QString &contentGroup,
                                 const QDateTime &time);
    static Parameters customEvent(const QString &siteId, const TrackingEvent &event, const QDateTime &time);
    static Parameters applicationEvent(const QString &siteId, ApplicationEvent kind, const QString &applicationName,
                                       const Parameters &customParams, const QDateTime &time);

    // Keys and values percent-encoded.
    static QString queryString(const Parameters &parameters);
    // The JSON body of a bulk request: {"requests": ["?...", ...]}.
    static QByteArray bulkBody(const QList<QString> &queryStrings);
};

} // namespace platform::analytics
