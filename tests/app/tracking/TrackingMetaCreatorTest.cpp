/*
 * Checks the records that TrackingMetaCreator builds, without sending them. The fixture ties a
 * creator to a session state the tests can switch and to an install identifier kept in a temporary
 * defaults file. An event's parameters are compared with the common ones plus those it adds, and
 * as they are fixed when the record is made, the session has to be set first. Two tests do without
 * the fixture: one asks the app's own session wiring in a child process, the other checks the
 * diagnostic text.
 */
#include "TrackingTestSupport.h"

#include "app/session/TokenStore.h"
#include "app/session/TrackedUserManager.h"
#include "app/shell/UniqueIdentifier.h"
#include "app/tracking/Tracking.h"
#include "app/tracking/TrackingMetaCreator.h"
#include "app/tracking/TrackingTags.h"

#include <platform/defaults/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace svk;
using platform::analytics::Parameters;

namespace trackingmetacreatortest {

// Members are initialised in this order and build on the ones above: the defaults file lies in
// dir, the identifier uses the defaults, the creator uses session and identifier. GoogleTest makes
// a new fixture for each test, so no state carries over.
class MetaCreatorTest : public testing::Test {
protected:
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    UniqueIdentifier uniqueIdentifier{defaults};
    std::shared_ptr<SessionState> session = std::make_shared<SessionState>();
    TrackingMetaCreator creator{session, uniqueIdentifier};

    Parameters common() const
    {
        // wa_uid is read straight from the defaults, so a match also shows that the identifier was
        // stored under this key.
        return {{"wa_app", "app_tarnvik_ios"}, {"wa_mkt", "no"}, {"wa_lang", "no"}, {"wa_sta", "0"},
                {"wa_uid", defaults.stringForKey(QStringLiteral("uniqueIdentifier")).value_or(QString())}};
    }
    // An added key replaces an existing one: adding wa_sta "1" to the common parameters still
    // leaves five keys.
    static Parameters with(Parameters parameters, const Parameters &added)
    {
        parameters.insert(added);
        return parameters;
    }
};

TEST_F(MetaCreatorTest, CommonParametersFollowTheSignInState)
{
    const Parameters anonymous = creator.customData();
    EXPECT_EQ(anonymous.size(), 5);
    EXPECT_EQ(anonymous, common());
    // The comparison above would also hold with an empty identifier on both sides; the length
    // rules that out.
    EXPECT_EQ(anonymous.value("wa_uid").size(), 6);

    session->set(true, {QStringLiteral("10012345"), QStringLiteral("1;3")});
    const Parameters signedIn = creator.customData();
    EXPECT_EQ(signedIn, with(common(), {{"wa_sta", "1"},
                                         {TrackingTags::visitorIdKey, "10012345"},
                                         {TrackingTags::authenticatedUserKey, "10012345"},
                                         {"wa_eg1", "1;3"}}));

    // Without the second value, wa_eg1 is left out rather than sent empty, so the eight signed-in
    // keys become seven.
    session->set(true, {QStringLiteral("10012345"), QString()});
    EXPECT_EQ(creator.customData().size(), 7);
    EXPECT_FALSE(creator.customData().contains("wa_eg1"));

    // A stored token while the user model is still anonymous.
    session->set(true, {});
    // wa_sta follows the login flag alone, while the identifier keys need a user.
    EXPECT_EQ(creator.customData(), with(common(), {{"wa_sta", "1"}}));

    // The install identifier stays the same from event to event.
    EXPECT_EQ(creator.customData().value("wa_uid"), anonymous.value("wa_uid"));
}

TEST_F(MetaCreatorTest, EventRecords)
{
    session->set(true, {QStringLiteral("10012345"), QStringLiteral("3")});
    const Parameters base = creator.customData();
    // Without a scenario the name key must be missing, not empty.
    const TrackingAuthMethod withoutScenario(QStringLiteral("PASSORD"), std::nullopt);
    struct Case {
        const char *name;
        TrackingEvent event;
        QString path;
        QString description;
        // The record's own type, separate from the custom parameter under eventTypeKey in added.
        QString type;
        Parameters added;
    };
    // An error's wa_error is the code, "_" and the sanitised message, so an empty message leaves
    // "TOK10_"; a login error's text keeps its spaces. The login error's description has two
    // spaces because the text passed in ends with one and another precedes the method's name.
    const Case cases[] = {
        {"front page", creator.metaForTrackingFrontpage("innlogging-utlogging"),
         "/solvarkin/innlogging-utlogging/forside", "Forside innlogging-utlogging", "view", {}},
        {"card opened", creator.metaForCardOpened("bil"), "/solvarkin/bil/bakside", "Bakside bil", "view", {}},
        {"login step", creator.metaForLoginEvent(Tracking::ValidAuthMethods::BANKID(), "login_step1", "Påbegynt", std::nullopt),
         "/solvarkin/login/BANKID", "Påbegynt BANKID", "",
         {{TrackingTags::scenarioStepKey, "login_step1"},
          {TrackingTags::scenarioNameKey, "login_fra_app_bankid_brikke"},
          {TrackingTags::queryKey, ""}}},
        {"login error", creator.metaForLoginEvent(Tracking::ValidAuthMethods::BANKID_MOBIL(), "login_fail",
                                                  "Feilet Avbrutt av bruker ", QStringLiteral("Avbrutt av bruker")),
         "/solvarkin/login/BANKID_MOBIL", "Feilet Avbrutt av bruker  BANKID_MOBIL", "",
         {{TrackingTags::scenarioStepKey, "login_fail"},
          {TrackingTags::scenarioNameKey, "login_fra_app_bankid_mobil"},
          {TrackingTags::queryKey, ""},
          {"wa_error", "Avbrutt av bruker"},
          {TrackingTags::eventTypeKey, "Error_input"}}},
        {"login without scenario", creator.metaForLoginEvent(withoutScenario, "login_step1", "Påbegynt", std::nullopt),
         "/solvarkin/login/PASSORD", "Påbegynt PASSORD", "",
         {{TrackingTags::scenarioStepKey, "login_step1"}, {TrackingTags::queryKey, ""}}},
        {"forced logout", creator.metaForLogoutEvent(LogoutEvent::FORCED_LOGOUT), "/solvarkin/logout/FORCED_LOGOUT",
         "Bruker logget ut (FORCED_LOGOUT)", "", {{TrackingTags::queryKey, ""}}},
        {"logout", creator.metaForLogoutEvent(LogoutEvent::LOGOUT), "/solvarkin/logout/LOGOUT",
         "Bruker logget ut (LOGOUT)", "", {{TrackingTags::queryKey, ""}}},
        {"error", creator.metaForError("DB01", "Could not save cache"), "/solvarkin/error/DB01", "Error DB01", "",
         {{"wa_error", "DB01_Could_not_save_cache"}, {TrackingTags::eventTypeKey, "ERROR_DB01"}}},
        {"error without message", creator.metaForError("TOK10", ""), "/solvarkin/error/TOK10", "Error TOK10", "",
         {{"wa_error", "TOK10_"}, {TrackingTags::eventTypeKey, "ERROR_TOK10"}}},
        {"mobile bank", creator.metaForTrackingMobilBankButtonUsed(), "/solvarkin/saldo/til_mobilbank",
         "Navigasjon mobilbank", "",
         {{TrackingTags::queryKey, ""}, {TrackingTags::eventTypeKey, "27"}, {"wa_event", "saldo_til_mobilbank"}}},
        {"browser link", creator.metaForTrackingBrowserLinks("vilkar"), "/solvarkin/browser_lenke/vilkar",
         "Navigasjon browser", "",
         {{TrackingTags::queryKey, ""}, {TrackingTags::eventTypeKey, "27"}, {"wa_event", "browser_lenke"}}},
        {"travel card", creator.metaForHentReisekortFraLandingsside(), "/solvarkin/hent_reisekort", "Hent reisekort", "",
         {{TrackingTags::queryKey, ""}, {TrackingTags::eventTypeKey, "27"}, {"wa_event", "reisekort_hent_fra_landingsside"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.event.eventPath, c.path);
        EXPECT_EQ(c.event.eventDescription, c.description);
        EXPECT_EQ(c.event.eventType, c.type);
        EXPECT_EQ(c.event.customParams, with(base, c.added));
    }
}

TEST(AppMetaCreator, AStoredTokenCountsAsSignedInBeforeAnythingElseHasAskedTheSession)
{
    // In a fresh process, where nothing has created the app's user manager yet (as early in the
    // launch, when the cache reports a failure before the customer is restored). The launch's
    // first step hands tracking the session's view of the customer; it creates nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for the child, where a plain fork would
    // inherit managers made by earlier tests. The result leaves the child only as its exit status,
    // 0 for signed in. The token is deleted before _Exit, which runs no destructors, so that it
    // does not stay in the store.
    EXPECT_EXIT(
        {
            TrackedUserManager::install();
            TokenStore::storeToken(QStringLiteral("token-of-an-earlier-run"));
            const QString signedIn = TrackingMetaCreator().customData().value(TrackingTags::signedInKey);
            TokenStore::deleteToken();
            std::_Exit(signedIn == QLatin1String("1") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TrackingEventText, DiagnosticLine)
{
    // The keys are given out of order and printed sorted, and the type is printed before the
    // description although it follows it here.
    const TrackingEvent full{QStringLiteral("/solvarkin/bil/forside"), QStringLiteral("Forside \"bil\""),
                             QStringLiteral("view"), Parameters{{"wa_mkt", "no"}, {"wa_app", "app"}}};
    EXPECT_EQ(toString(full),
              QStringLiteral(R"({eventPath: Optional("/solvarkin/bil/forside"), eventType: Optional("view"), )"
                             R"(eventDescription: Optional("Forside \"bil\""), )"
                             R"(customParams: Optional(["wa_app": "app", "wa_mkt": "no"])})"));
    EXPECT_EQ(toString(TrackingEvent{}), QStringLiteral("{eventPath: nil, eventType: nil, eventDescription: nil, customParams: nil}"));
    // An empty map prints as [:] by itself but as nil inside an event.
    EXPECT_EQ(toString(Parameters{}), QStringLiteral("[:]"));
}

} // namespace trackingmetacreatortest
