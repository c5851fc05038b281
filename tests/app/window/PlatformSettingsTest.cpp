/*
 * Passes a made-up command line to PlatformSettings::apply, then reads the geocoder, tile server
 * and answer limits back through the platform's own static accessors and compares them with the
 * build settings. The call to apply has to come before those reads, because they look at
 * process-wide state, which the test does not put back afterwards. The analytics and web engine
 * values are instead fetched as objects from PlatformSettings itself.
 */
#include "app/window/PlatformSettings.h"

#include <platform/core/DevelopmentOverrides.h>
#include <platform/location/Geocoder.h>
#include <platform/maps/TileLoader.h>

#include <BuildSettings.h>

#include <gtest/gtest.h>

namespace settings = svk::settings;
using platform::AnswerLimits;
using svk::PlatformSettings;

namespace {
// Numeric build settings arrive as text. Text that does not parse gives 0, so a malformed setting
// is compared as 0 here rather than reported.
double number(const char *setting)
{
    return QByteArray(setting).toDouble();
}
} // namespace

// The platform reads no build setting: each area has the app's values once the program has handed
// them over, and where no setting names a value the platform's own stays.
TEST(PlatformSettings, EachAreaHasTheAppsSettingsOnceTheyAreHandedOver)
{
    const QStringList arguments{QStringLiteral("solvarkin"), QStringLiteral("--ca-file"), QStringLiteral("/tmp/ca.pem"),
                                QStringLiteral("svk-open:reise")};
    const QStringList rest = PlatformSettings::apply(arguments);
    EXPECT_EQ(platform::DevelopmentOverrides::isEnabled(), settings::DEVELOPMENT);
    // A development build takes out "--ca-file" and the path after it, so 4 arguments become 2:
    // the program name and the link. Other builds hand back all 4.
    EXPECT_EQ(rest.size(), settings::DEVELOPMENT ? 2 : 4);

    EXPECT_EQ(platform::Geocoder::baseUrl(), QUrl(QString::fromUtf8(settings::GEOCODER_URL)));
    EXPECT_EQ(platform::TileLoader::shared()->server().urlTemplate(), QString::fromUtf8(settings::TILE_SERVER_URL));

    const AnswerLimits json = AnswerLimits::forKind(AnswerLimits::Kind::Json);
    EXPECT_EQ(json.deadline, number(settings::JSON_ANSWER_DEADLINE_SECONDS));
    EXPECT_EQ(json.maximumBytes, qint64(number(settings::JSON_ANSWER_LIMIT_BYTES)));
    EXPECT_EQ(json.minimumSpeed, number(settings::MINIMUM_ANSWER_SPEED_BYTES));
    EXPECT_EQ(AnswerLimits::forKind(AnswerLimits::Kind::Upload).deadline, number(settings::UPLOAD_ANSWER_DEADLINE_SECONDS));
    EXPECT_EQ(AnswerLimits::forKind(AnswerLimits::Kind::Page).maximumBytes, qint64(number(settings::PAGE_ANSWER_LIMIT_BYTES)));
    const AnswerLimits tile = AnswerLimits::forKind(AnswerLimits::Kind::Tile);
    EXPECT_EQ(tile.deadline, number(settings::TILE_ANSWER_DEADLINE_SECONDS));
    EXPECT_EQ(tile.minimumSpeed, number(settings::TILE_MINIMUM_SPEED_BYTES));
    EXPECT_EQ(tile.maximumBytes, 1024 * 1024); // the tile decoder's limit, no setting

    const auto analytics = PlatformSettings::analytics();
    EXPECT_EQ(analytics.endpoint, QUrl(QString::fromUtf8(settings::ANALYTICS_ENDPOINT)));
    EXPECT_EQ(analytics.siteId, QString::fromUtf8(settings::ANALYTICS_SITE_ID));
    EXPECT_EQ(analytics.queueLimit, qint64(number(settings::ANALYTICS_QUEUE_LIMIT)));

    const platform::web::WebEngineConfig web = PlatformSettings::webEngine();
    EXPECT_TRUE(web.interceptedHosts.contains(QString::fromUtf8(settings::WEB_HOST)));
    // This setting is a whole URL while the list holds bare host names, so only its host is looked
    // up.
    EXPECT_TRUE(web.interceptedHosts.contains(QUrl(QString::fromUtf8(settings::EXCHANGE_RATE_URL)).host()));
    for (const char *scheme : {"svk-open", "svk-open-app", "browser", "browser-external", "inapp"})
        EXPECT_TRUE(web.linkSchemes.contains(QLatin1String(scheme))) << scheme;
}
