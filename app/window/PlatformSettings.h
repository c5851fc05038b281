#pragma once

#include <platform/analytics/TrackingCollector.h>
#include <platform/maps/TileServer.h>
#include <platform/net/AnswerLimits.h>
#include <platform/webview/WebEngineSetup.h>

#include <QStringList>
#include <QUrl>

namespace svk {

// The platform's settings, made from the app's build settings: the platform knows nothing of the
// app, and each of its areas is handed its values here at start.
struct PlatformSettings {
    static bool development();
    static platform::AnswerLimits answerLimits(platform::AnswerLimits::Kind kind);
    static platform::analytics::TrackingCollector::Configuration analytics();
    static QUrl geocoder();
    static platform::TileServer tileServer();
    static platform::web::WebEngineConfig webEngine();

    // Hands every area but the web engine its settings and takes the development overrides from
    // `arguments`, returning the rest. Call first in main(), before anything connects; the web
    // engine takes webEngine() when it is prepared.
    static QStringList apply(const QStringList &arguments);
};

} // namespace svk
