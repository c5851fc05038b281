#include "app/window/PlatformSettings.h"

#include "app/cards/LoginLinkHandler.h"
#include "app/shell/Constants.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/location/Geocoder.h>
#include <platform/maps/TileLoader.h>

#include <BuildSettings.h>

#include <QByteArray>

namespace svk {

namespace {

// A positive number of a setting; 0 (no limit, or the session's own) for anything else.
double number(const char *setting)
{
    bool ok = false;
    const double value = QByteArray(setting).trimmed().toDouble(&ok);
    return ok && value > 0 ? value : 0;
}

constexpr platform::AnswerLimits::Kind kKinds[] = {platform::AnswerLimits::Kind::Json, platform::AnswerLimits::Kind::Upload,
                                                   platform::AnswerLimits::Kind::Page, platform::AnswerLimits::Kind::Tile};

} // namespace

bool PlatformSettings::development()
{
    return svk::settings::DEVELOPMENT;
}

platform::AnswerLimits PlatformSettings::answerLimits(platform::AnswerLimits::Kind kind)
{
    namespace settings = svk::settings;
    using Kind = platform::AnswerLimits::Kind;
    // The platform's own limits where no setting names one (a tile's size is its decoder's limit).
    platform::AnswerLimits limits = platform::AnswerLimits::forKind(kind);
    limits.minimumSpeed = number(settings::MINIMUM_ANSWER_SPEED_BYTES);
    limits.minimumSpeedWindow = number(settings::MINIMUM_ANSWER_SPEED_WINDOW_SECONDS);
    switch (kind) {
    case Kind::Json:
        limits.deadline = number(settings::JSON_ANSWER_DEADLINE_SECONDS);
        limits.maximumBytes = qint64(number(settings::JSON_ANSWER_LIMIT_BYTES));
        break;
    case Kind::Upload:
        limits.deadline = number(settings::UPLOAD_ANSWER_DEADLINE_SECONDS);
        limits.maximumBytes = qint64(number(settings::JSON_ANSWER_LIMIT_BYTES));
        break;
    case Kind::Page:
        limits.maximumBytes = qint64(number(settings::PAGE_ANSWER_LIMIT_BYTES));
        break;
    case Kind::Tile:
        limits.deadline = number(settings::TILE_ANSWER_DEADLINE_SECONDS);
        limits.minimumSpeed = number(settings::TILE_MINIMUM_SPEED_BYTES);
        limits.minimumSpeedWindow = number(settings::TILE_MINIMUM_SPEED_WINDOW_SECONDS);
        break;
    }
    return limits;
}

platform::analytics::TrackingCollector::Configuration PlatformSettings::analytics()
{
    platform::analytics::TrackingCollector::Configuration configuration;
    configuration.endpoint = QUrl(QString::fromUtf8(svk::settings::ANALYTICS_ENDPOINT));
    configuration.siteId = QString::fromUtf8(svk::settings::ANALYTICS_SITE_ID);
    bool limitOk = false;
    const qint64 limit = QByteArray(svk::settings::ANALYTICS_QUEUE_LIMIT).toLongLong(&limitOk);
    if (limitOk && limit >= 0)
        configuration.queueLimit = limit;
    return configuration;
}

QUrl PlatformSettings::geocoder()
{
    return QUrl(QString::fromLatin1(svk::settings::GEOCODER_URL));
}

platform::TileServer PlatformSettings::tileServer()
{
    return platform::TileServer(QString::fromUtf8(svk::settings::TILE_SERVER_URL));
}

platform::web::WebEngineConfig PlatformSettings::webEngine()
{
    platform::web::WebEngineConfig config;
    config.interceptedHosts = {QString::fromUtf8(svk::settings::WEB_HOST), QUrl(QString::fromUtf8(svk::settings::EXCHANGE_RATE_URL)).host()};
    // The card pages' link vocabulary, and the login card's.
    config.linkSchemes = {QString::fromLatin1(Constants::SVK_OPEN), QString::fromLatin1(Constants::SVK_OPEN_APP),
                          QString::fromLatin1(Constants::BROWSER), QString::fromLatin1(Constants::BROWSER_EXTERNAL),
                          QString::fromLatin1(LoginLinkHandler::INAPP)};
    // The card pages are all of one site: one renderer process serves them all, rather than one
    // for each card's web view. A card then costs its page, not a process, and a card opened while
    // the carousel's pages load again waits for no process to start beside them.
    config.rendererPerSite = true;
    return config;
}

QStringList PlatformSettings::apply(const QStringList &arguments)
{
    platform::DevelopmentOverrides::setEnabled(development());
    for (const auto kind : kKinds)
        platform::AnswerLimits::configure(kind, answerLimits(kind));
    platform::analytics::TrackingCollector::configureShared(analytics());
    platform::Geocoder::setBaseUrl(geocoder());
    platform::TileLoader::configureShared(tileServer());
    return platform::DevelopmentOverrides::consumeArguments(arguments);
}

} // namespace svk
