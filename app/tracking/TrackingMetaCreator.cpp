/*
 * Assembles event records; sending them is left to the caller. Each builder starts from
 * customData(), which reads the sign-in state and customer anew, adds the parameters of its own
 * kind of event, and packs them with a prefixed path and a description. Card views share
 * cardView() and navigation events share navigationEvent(), while login, logout and error events
 * are put together in their own methods. Card views have the type "view"; the other records pass
 * an empty type.
 */
#include "app/tracking/TrackingMetaCreator.h"

#include "app/tracking/ErrorMessageSanitizer.h"
#include "app/tracking/TrackingTags.h"

#include "app/shell/Logging.h"
#include "app/shell/UniqueIdentifier.h"

namespace svk {

using platform::analytics::Parameters;

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString path(const QString &rest)
{
    // The prefix already ends in a slash, so `rest` starts without one: "hent_reisekort" gives
    // "/solvarkin/hent_reisekort".
    return key(TrackingTags::pathPrefix) + rest;
}

TrackingEvent record(const QString &eventPath, const QString &description, const QString &type,
                     const Parameters &parameters)
{
    return TrackingEvent{eventPath, description, type, parameters};
}

} // namespace

// The shared user manager forwards to whichever manager is registered at the time of a call, so
// this object may be built before the session registers one.
TrackingMetaCreator::TrackingMetaCreator()
    : TrackingMetaCreator(TrackingUserManager::shared(), UniqueIdentifier::sharedInstance())
{
}

// Shares ownership of the user manager but holds the identifier by reference, so the identifier
// must outlive this object.
TrackingMetaCreator::TrackingMetaCreator(std::shared_ptr<TrackingUserManager> userManager,
                                         UniqueIdentifier &uniqueIdentifier)
    : m_userManager(std::move(userManager))
    , m_uniqueIdentifier(uniqueIdentifier)
{
}

Parameters TrackingMetaCreator::customData() const
{
    Parameters data;
    data.insert(key(TrackingTags::appKey), QStringLiteral("app_tarnvik_ios"));
    data.insert(key(TrackingTags::marketKey), QStringLiteral("no"));
    data.insert(key(TrackingTags::languageKey), QStringLiteral("no"));
    // The flag comes from isLoggedIn() and the customer from a separate getUser() call, so the
    // keys below depend on their own texts being filled, not on this flag.
    data.insert(key(TrackingTags::signedInKey), m_userManager->isLoggedIn() ? QStringLiteral("1") : QStringLiteral("0"));
    data.insert(key(TrackingTags::uniqueIdKey), m_uniqueIdentifier.get());
    const TrackedUser user = m_userManager->getUser();
    // One reference fills both the visitor and the authenticated-user key. When it is empty, both
    // keys are left out rather than sent without a value.
    if (!user.partref.isEmpty()) {
        data.insert(key(TrackingTags::visitorIdKey), user.partref);
        data.insert(key(TrackingTags::authenticatedUserKey), user.partref);
    }
    if (!user.kundeForhold.isEmpty())
        data.insert(key(TrackingTags::relationshipKey), user.kundeForhold);
    return data;
}

// For the system "kort" and the front side this gives the path "/solvarkin/kort/forside" and the
// description "Forside kort". `function` only names the calling builder in the log line.
TrackingEvent TrackingMetaCreator::cardView(const QString &systemName, const QString &side,
                                            const QString &descriptionWord, const char *function) const
{
    const QString eventPath = path(systemName + QLatin1Char('/') + side);
    const QString description = descriptionWord + QLatin1Char(' ') + systemName;
    logInfo(QStringLiteral("Tracking! Path: ") + eventPath + QStringLiteral(" Description: ") + description, function);
    return record(eventPath, description, QStringLiteral("view"), customData());
}

TrackingEvent TrackingMetaCreator::metaForTrackingFrontpage(const QString &systemName) const
{
    return cardView(systemName, QStringLiteral("forside"), QStringLiteral("Forside"), "metaForTrackingFrontpage");
}

TrackingEvent TrackingMetaCreator::metaForCardOpened(const QString &systemName) const
{
    return cardView(systemName, QStringLiteral("bakside"), QStringLiteral("Bakside"), "metaForCardOpened");
}

TrackingEvent TrackingMetaCreator::metaForLoginEvent(const TrackingAuthMethod &authMethod, const QString &step,
                                                     const QString &descriptionPrefix,
                                                     const std::optional<QString> &error) const
{
    Parameters parameters = customData();
    parameters.insert(key(TrackingTags::scenarioStepKey), step);
    // A method without a scenario name leaves the key out, while the step is sent in either case.
    if (authMethod.scenarioName())
        parameters.insert(key(TrackingTags::scenarioNameKey), *authMethod.scenarioName());
    parameters.insert(key(TrackingTags::queryKey), QString());
    // An error that is present but empty still counts as one here: the test is for presence, not
    // for content.
    if (error) {
        parameters.insert(key(TrackingTags::errorKey), *error);
        parameters.insert(key(TrackingTags::eventTypeKey), QStringLiteral("Error_input"));
    }
    logInfo(QStringLiteral("Tracking loginEvent. Map: ") + toString(parameters),
            "metaForLoginEvent(_:step:descriptionPrefix:error:)");
    // A missing name counts as empty text, so the path would then end in "login/".
    const QString name = authMethod.name().value_or(QString());
    return record(path(QStringLiteral("login/") + name), descriptionPrefix + QLatin1Char(' ') + name, QString(),
                  parameters);
}

TrackingEvent TrackingMetaCreator::metaForLogoutEvent(LogoutEvent event) const
{
    Parameters parameters = customData();
    parameters.insert(key(TrackingTags::queryKey), QString());
    logInfo(QStringLiteral("Tracking logout. Map: ") + toString(parameters), "metaForLogoutEvent");
    const QString name = rawValue(event);
    // For a forced logout the path is "/solvarkin/logout/FORCED_LOGOUT" and the description
    // "Bruker logget ut (FORCED_LOGOUT)".
    return record(path(QStringLiteral("logout/") + name),
                  QStringLiteral("Bruker logget ut (") + name + QLatin1Char(')'), QString(), parameters);
}

TrackingEvent TrackingMetaCreator::metaForError(const QString &errorCode, const QString &errorMessage) const
{
    Parameters parameters = customData();
    // Code "E12" with the message "Får ikke svar" gives "E12_Far_ikke_svar". Only the message is
    // sanitized and shortened; the code is used as passed, here and in the event type, path and
    // description, so the length limit does not count the code or the joining "_".
    parameters.insert(key(TrackingTags::errorKey),
                      errorCode + QLatin1Char('_') + ErrorMessageSanitizer::stringToTrackingString(errorMessage));
    parameters.insert(key(TrackingTags::eventTypeKey), QStringLiteral("ERROR_") + errorCode);
    logInfo(QStringLiteral("Tracking! Error. Map: ") + toString(parameters), "metaForError(_:errorMessage:)");
    return record(path(QStringLiteral("error/") + errorCode), QStringLiteral("Error ") + errorCode, QString(),
                  parameters);
}

// Expects a complete path, since the prefix is not added here; the callers run theirs through
// path() first.
TrackingEvent TrackingMetaCreator::navigationEvent(const QString &eventPath, const QString &description,
                                                   const QString &eventName) const
{
    Parameters parameters = customData();
    parameters.insert(key(TrackingTags::queryKey), QString());
    parameters.insert(key(TrackingTags::eventTypeKey), QStringLiteral("27"));
    parameters.insert(key(TrackingTags::eventNameKey), eventName);
    return record(eventPath, description, QString(), parameters);
}

TrackingEvent TrackingMetaCreator::metaForTrackingMobilBankButtonUsed() const
{
    return navigationEvent(path(QStringLiteral("saldo/til_mobilbank")), QStringLiteral("Navigasjon mobilbank"),
                           QStringLiteral("saldo_til_mobilbank"));
}

TrackingEvent TrackingMetaCreator::metaForTrackingBrowserLinks(const QString &link) const
{
    // The link becomes the tail of the path as passed, while the event name stays the same for all
    // links.
    return navigationEvent(path(QStringLiteral("browser_lenke/") + link), QStringLiteral("Navigasjon browser"),
                           QStringLiteral("browser_lenke"));
}

TrackingEvent TrackingMetaCreator::metaForHentReisekortFraLandingsside() const
{
    return navigationEvent(path(QStringLiteral("hent_reisekort")), QStringLiteral("Hent reisekort"),
                           QStringLiteral("reisekort_hent_fra_landingsside"));
}

} // namespace svk
