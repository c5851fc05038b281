#pragma once

#include "app/tracking/LogoutEvent.h"
#include "app/tracking/TrackingAuthMethod.h"
#include "app/tracking/TrackingEventText.h"
#include "app/tracking/TrackingUserManager.h"

#include <QString>

#include <memory>
#include <optional>

namespace svk {

class UniqueIdentifier;

// Builds the record of each kind of usage event: its path, description, type and custom
// parameters, the latter always starting from the common set of the moment.
class TrackingMetaCreator {
public:
    class ErrorMessageSanitizer;

    // The app's user manager and install identifier.
    TrackingMetaCreator();
    TrackingMetaCreator(std::shared_ptr<TrackingUserManager> userManager, UniqueIdentifier &uniqueIdentifier);
    virtual ~TrackingMetaCreator() = default;

    // The common parameters: app, market, language, sign-in state, install identifier and, for a
    // signed-in customer, the customer's partner reference and relationship codes.
    virtual platform::analytics::Parameters customData() const;

    virtual TrackingEvent metaForTrackingFrontpage(const QString &systemName) const;
    virtual TrackingEvent metaForCardOpened(const QString &systemName) const;
    virtual TrackingEvent metaForLoginEvent(const TrackingAuthMethod &authMethod, const QString &step,
                                            const QString &descriptionPrefix,
                                            const std::optional<QString> &error) const;
    virtual TrackingEvent metaForLogoutEvent(LogoutEvent event) const;
    virtual TrackingEvent metaForError(const QString &errorCode, const QString &errorMessage) const;
    virtual TrackingEvent metaForTrackingMobilBankButtonUsed() const;
    virtual TrackingEvent metaForTrackingBrowserLinks(const QString &link) const;
    virtual TrackingEvent metaForHentReisekortFraLandingsside() const;

    const std::shared_ptr<TrackingUserManager> &userManager() const { return m_userManager; }

private:
    TrackingEvent cardView(const QString &systemName, const QString &side, const QString &descriptionWord,
                           const char *function) const;
    TrackingEvent navigationEvent(const QString &path, const QString &description, const QString &eventName) const;

    std::shared_ptr<TrackingUserManager> m_userManager;
    UniqueIdentifier &m_uniqueIdentifier;
};

} // namespace svk
