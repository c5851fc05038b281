/*
 * Sends one customer session's worth of usage events through the facade, the metadata creator, the
 * collector and the HTTP sender to a sandbox server, then checks what arrived. The test changes
 * the shared session state between tracking calls, so the place of a call decides whether its
 * event is anonymous or signed in. Once nothing is pending, the sandbox's log is unpacked into
 * queries, and each is split into named fields and leftover parameters and compared by position
 * with a table.
 */
#include "HttpsFetch.h"
#include "SandboxProcess.h"
#include "TrackingTestSupport.h"

#include "app/shell/UniqueIdentifier.h"
#include "app/tracking/Tracking.h"
#include "app/tracking/TrackingTags.h"

#include <platform/analytics/HttpAnalyticsSender.h>
#include <platform/analytics/TrackingCollector.h>
#include <platform/core/DevelopmentOverrides.h>
#include <platform/defaults/UserDefaults.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace svk;
using platform::analytics::TrackingCollector;
using testsupport::SandboxProcess;

namespace {

// A log entry holds one request body in base64, and the body's "requests" array can carry several
// events; they come back flat, in log order. A body that is not such JSON adds nothing. mid(1)
// drops each string's first character, which would otherwise become part of the first key.
QList<QUrlQuery> trackedRequests(const QJsonArray &log)
{
    QList<QUrlQuery> tracked;
    for (const auto &entry : log) {
        const QByteArray body = QByteArray::fromBase64(entry.toObject().value("bodyBase64").toString().toLatin1());
        for (const auto &query : QJsonDocument::fromJson(body).object().value("requests").toArray())
            tracked.append(QUrlQuery(query.toString().mid(1)));
    }
    return tracked;
}

// One event as the analytics service sees it.
struct Arrived {
    QString path;
    QString description;
    QString type; // "view" for a screen view, else empty
    QString contentGroup;
    QMap<QString, QString> parameters; // everything else of the request
};

// The fields checked by name are taken out of the map and the rest becomes the parameters, so an
// unexpected key shows up as a mismatch instead of going unnoticed.
Arrived arrived(const QUrlQuery &query)
{
    Arrived event;
    QMap<QString, QString> all;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        all.insert(key, value);
    const QString app = QStringLiteral("app://solvarkin");
    if (all.contains("action_name")) {
        event.type = QStringLiteral("view");
        event.path = all.take("url").mid(app.size());
        event.description = all.take("action_name");
        event.contentGroup = all.take("content_group");
    } else {
        // The url and the category are dropped unchecked here, while a content group would stay
        // among the parameters and fail the comparison.
        all.remove("url");
        all.remove("e_c");
        event.path = all.take("e_a");
        event.description = all.take("e_n");
    }
    // Transport fields are not compared; cdt carries a time, which differs from run to run.
    for (const char *transport : {"idsite", "rec", "apiv", "cdt"})
        all.remove(QString::fromLatin1(transport));
    event.parameters = all;
    return event;
}

} // namespace

TEST(TrackingFacade, EveryEventReachesTheCollectorWithItsPathDescriptionTypeAndParameters)
{
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    platform::DevelopmentOverrides::shared().extraCaFile = SandboxProcess::caFile();

    // Declared before the defaults and the collector, so it is destroyed after them and their
    // files outlive their use.
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    UniqueIdentifier uniqueIdentifier(defaults);
    auto session = std::make_shared<SessionState>();

    TrackingCollector::Configuration configuration;
    configuration.endpoint = QUrl(sandbox.baseUrl() + QStringLiteral("/matomo.php"));
    configuration.siteId = QStringLiteral("1");
    configuration.databasePath = dir.filePath(QStringLiteral("analytics.sqlite"));
    configuration.dispatchDelay = std::chrono::milliseconds(20);
    TrackingCollector collector(configuration, std::make_shared<platform::analytics::HttpAnalyticsSender>());
    Tracking tracking(std::make_unique<TrackingMetaCreator>(session, uniqueIdentifier), collector);

    tracking.appStarted();
    tracking.trackCardFrontpage(QStringLiteral("innlogging-utlogging"));
    tracking.trackLoginStarted(Tracking::ValidAuthMethods::BANKID());
    // The login start just above must still arrive as anonymous although requests go out later:
    // the sign-in state is that of the moment of the call.
    session->set(true, {QStringLiteral("10012345"), QStringLiteral("1;3")});
    tracking.trackLoginFinished(Tracking::ValidAuthMethods::BANKID());
    tracking.appEnteredBackground();
    tracking.appStarted();
    tracking.trackCardOpened(QStringLiteral("reise"));
    tracking.trackMobilBankButtonUsed();
    tracking.trackBrowserLenke(QStringLiteral("vilkar"));
    tracking.trackHentReisekortFraLandingsside();
    tracking.trackError(QStringLiteral("DB01"), QStringLiteral("Could not save cache"));
    // The exception's type name is put before its message, and sanitising keeps the colons but
    // turns spaces and the full stop into "_".
    tracking.trackError(QStringLiteral("FS01"), std::runtime_error("Kunne ikke kopiere kortstokken."));
    tracking.trackLoginError(QStringLiteral("Avbrutt"), Tracking::ValidAuthMethods::BANKID_MOBIL());
    // Tracked before the session is cleared, so it still carries the customer's identifiers; the
    // LOGOUT below is anonymous.
    tracking.trackLogout(LogoutEvent::FORCED_LOGOUT);
    session->set(false, {});
    tracking.trackLogout(LogoutEvent::LOGOUT);
    tracking.appTerminated();

    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.pendingCount() == 0; }, 10000));
    const auto queries = trackedRequests(sandbox.requests());
    // The loop below indexes the expected table up to the number of requests, so a count other
    // than 16 has to end the test here.
    ASSERT_EQ(queries.size(), 16);

    const QString uid = uniqueIdentifier.get();
    using Map = QMap<QString, QString>;
    const Map anonymous{{"wa_app", "app_tarnvik_ios"}, {"wa_mkt", "no"}, {"wa_lang", "no"}, {"wa_sta", "0"}, {"wa_uid", uid}};
    Map signedIn = anonymous;
    // insert replaces existing keys: wa_sta goes from "0" to "1", and three new keys make eight in
    // all.
    signedIn.insert({{"wa_sta", "1"}, {"visitor_id", "10012345"}, {"uid", "10012345"}, {"wa_eg1", "1;3"}});
    const auto plus = [](Map base, const Map &added) {
        base.insert(added);
        return base;
    };
    // query is expected with an empty value, which the map comparison tells apart from a missing
    // key.
    const Map navigation{{"query", ""}, {"event_type", "27"}};
    // Application events carry their action (start, background, end) where other events have a path.
    const Arrived expected[] = {
        {"start", "Solvarkin", "", "", anonymous},
        {"/solvarkin/innlogging-utlogging/forside", "Forside innlogging-utlogging", "view", "forside", anonymous},
        {"/solvarkin/login/BANKID", "Påbegynt BANKID", "", "",
         plus(anonymous, {{"scenario_step", "login_step1"}, {"scenario_name", "login_fra_app_bankid_brikke"}, {"query", ""}})},
        {"/solvarkin/login/BANKID", "Fullført BANKID", "", "",
         plus(signedIn, {{"scenario_step", "login_kvittering"}, {"scenario_name", "login_fra_app_bankid_brikke"}, {"query", ""}})},
        {"background", "Solvarkin", "", "", signedIn},
        {"start", "Solvarkin", "", "", signedIn},
        {"/solvarkin/reise/bakside", "Bakside reise", "view", "bakside", signedIn},
        {"/solvarkin/saldo/til_mobilbank", "Navigasjon mobilbank", "", "",
         plus(plus(signedIn, navigation), {{"wa_event", "saldo_til_mobilbank"}})},
        {"/solvarkin/browser_lenke/vilkar", "Navigasjon browser", "", "",
         plus(plus(signedIn, navigation), {{"wa_event", "browser_lenke"}})},
        {"/solvarkin/hent_reisekort", "Hent reisekort", "", "",
         plus(plus(signedIn, navigation), {{"wa_event", "reisekort_hent_fra_landingsside"}})},
        {"/solvarkin/error/DB01", "Error DB01", "", "",
         plus(signedIn, {{"wa_error", "DB01_Could_not_save_cache"}, {"event_type", "ERROR_DB01"}})},
        {"/solvarkin/error/FS01", "Error FS01", "", "",
         plus(signedIn, {{"wa_error", "FS01_std::runtime_error:_Kunne_ikke_kopiere_kortstokken_"}, {"event_type", "ERROR_FS01"}})},
        {"/solvarkin/login/BANKID_MOBIL", "Feilet Avbrutt  BANKID_MOBIL", "", "",
         plus(signedIn, {{"scenario_step", "login_fail"}, {"scenario_name", "login_fra_app_bankid_mobil"}, {"query", ""},
                         {"wa_error", "Avbrutt"}, {"event_type", "Error_input"}})},
        {"/solvarkin/logout/FORCED_LOGOUT", "Bruker logget ut (FORCED_LOGOUT)", "", "", plus(signedIn, {{"query", ""}})},
        {"/solvarkin/logout/LOGOUT", "Bruker logget ut (LOGOUT)", "", "", plus(anonymous, {{"query", ""}})},
        {"end", "Solvarkin", "", "", anonymous},
    };
    for (qsizetype i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(i);
        const Arrived event = arrived(queries.at(i));
        EXPECT_EQ(event.path, expected[i].path);
        EXPECT_EQ(event.description, expected[i].description);
        EXPECT_EQ(event.type, expected[i].type);
        EXPECT_EQ(event.contentGroup, expected[i].contentGroup);
        EXPECT_EQ(event.parameters, expected[i].parameters);
    }
}
