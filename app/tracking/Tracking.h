#pragma once

#include "app/tracking/LogoutEvent.h"
#include "app/tracking/TrackingAuthMethod.h"
#include "app/tracking/TrackingMetaCreator.h"

#include <QString>

#include <exception>
#include <optional>

namespace platform::analytics {
class TrackingCollector;
}

namespace svk {

// The one entry point of the app for usage analytics: one operation per kind of event, each
// handing a record of the event builder to the analytics collector. No operation fails towards
// its caller; any thread may call.
class Tracking {
public:
    static Tracking &sharedInstance();

    Tracking(std::unique_ptr<TrackingMetaCreator> metaCreator, platform::analytics::TrackingCollector &collector);
    virtual ~Tracking() = default;

    virtual platform::analytics::TrackingCollector &getDataCollector();

    void trackCardFrontpage(const QString &systemName);
    void trackCardOpened(const QString &systemName);
    void appStarted();
    void appEnteredBackground();
    void appTerminated();
    void trackLoginStarted(const TrackingAuthMethod &authMethod);
    void trackLoginEvent(const TrackingAuthMethod &authMethod, const QString &step, const QString &descriptionPrefix,
                         const std::optional<QString> &error);
    void trackLoginError(const QString &error, const TrackingAuthMethod &authMethod);
    void trackLoginFinished(const TrackingAuthMethod &authMethod);
    void trackLogout(LogoutEvent event);
    void trackError(const QString &errorCode, const QString &errorMessage);
    // The error's full printed form becomes the message.
    void trackError(const QString &errorCode, const std::exception &error);
    void trackMobilBankButtonUsed();
    void trackBrowserLenke(const QString &link);
    void trackHentReisekortFraLandingsside();

    const TrackingMetaCreator &metaCreator() const { return *m_metaCreator; }

    struct ValidAuthMethods {
        static const TrackingAuthMethod &BANKID();
        static const TrackingAuthMethod &BANKID_MOBIL();
    };

    struct LoginSteps {
        static constexpr char STEP1[] = "login_step1";
        static constexpr char KVITTERING[] = "login_kvittering";
        static constexpr char FAIL[] = "login_fail";
    };

    static constexpr char applicationName[] = "Solvarkin";

private:
    std::unique_ptr<TrackingMetaCreator> m_metaCreator;
    platform::analytics::TrackingCollector &m_dataCollector;
};

} // namespace svk
