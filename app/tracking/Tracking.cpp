/*
 * Turns each tracking call into one call on the analytics collector. The meta creator supplies the
 * event record, or just the common parameters for the three application lifecycle calls, and the
 * collector is fetched through the virtual getDataCollector(), so an override redirects everything
 * sent from here. The login calls meet in trackLoginEvent(), and an exception is turned into text
 * before it takes the same way as any other error message. Nothing is queued or kept between
 * calls.
 */
#include "app/tracking/Tracking.h"

#include <platform/analytics/TrackingCollector.h>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace svk {

namespace {

const QString frontGroup = QStringLiteral("forside");
const QString backGroup = QStringLiteral("bakside");

// "std::runtime_error: the message", the type named as in the source.
QString printedForm(const std::exception &error)
{
    // std::exception is polymorphic, so typeid gives the type of the object actually thrown, not
    // the base type of the reference.
    const char *mangled = typeid(error).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the mangled name is used, so the text still identifies the type.
    const QString type = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    // __cxa_demangle allocates its result with malloc, which makes the caller the owner; free
    // accepts the null of a failed call.
    std::free(demangled);
    return type + QStringLiteral(": ") + QString::fromUtf8(error.what());
}

} // namespace

Tracking &Tracking::sharedInstance()
{
    // Built on the first call; C++ makes this initialization safe when several threads arrive
    // together.
    static Tracking instance(std::make_unique<TrackingMetaCreator>(), platform::analytics::TrackingCollector::shared());
    return instance;
}

// Takes ownership of the meta creator but keeps just a reference to the collector, which must
// therefore outlive this object.
Tracking::Tracking(std::unique_ptr<TrackingMetaCreator> metaCreator, platform::analytics::TrackingCollector &collector)
    : m_metaCreator(std::move(metaCreator))
    , m_dataCollector(collector)
{
}

platform::analytics::TrackingCollector &Tracking::getDataCollector()
{
    return m_dataCollector;
}

const TrackingAuthMethod &Tracking::ValidAuthMethods::BANKID()
{
    // The name becomes the last part of the login event's path and the end of its description; the
    // second text is sent as the scenario name.
    static const TrackingAuthMethod method(QStringLiteral("BANKID"), QStringLiteral("login_fra_app_bankid_brikke"));
    return method;
}

const TrackingAuthMethod &Tracking::ValidAuthMethods::BANKID_MOBIL()
{
    static const TrackingAuthMethod method(QStringLiteral("BANKID_MOBIL"), QStringLiteral("login_fra_app_bankid_mobil"));
    return method;
}

void Tracking::trackCardFrontpage(const QString &systemName)
{
    getDataCollector().trackScreenView(m_metaCreator->metaForTrackingFrontpage(systemName), frontGroup);
}

void Tracking::trackCardOpened(const QString &systemName)
{
    getDataCollector().trackScreenView(m_metaCreator->metaForCardOpened(systemName), backGroup);
}

void Tracking::appStarted()
{
    getDataCollector().trackApplicationStart(QString::fromLatin1(applicationName), m_metaCreator->customData());
}

void Tracking::appEnteredBackground()
{
    getDataCollector().trackApplicationBackground(QString::fromLatin1(applicationName), m_metaCreator->customData());
}

void Tracking::appTerminated()
{
    getDataCollector().trackApplicationEnd(QString::fromLatin1(applicationName), m_metaCreator->customData());
}

void Tracking::trackLoginStarted(const TrackingAuthMethod &authMethod)
{
    // For BANKID this yields the path "/solvarkin/login/BANKID" and the description "Påbegynt
    // BANKID". Without an error the record carries no error parameters.
    trackLoginEvent(authMethod, QString::fromLatin1(LoginSteps::STEP1), QStringLiteral("Påbegynt"), std::nullopt);
}

void Tracking::trackLoginFinished(const TrackingAuthMethod &authMethod)
{
    trackLoginEvent(authMethod, QString::fromLatin1(LoginSteps::KVITTERING), QStringLiteral("Fullført"), std::nullopt);
}

void Tracking::trackLoginError(const QString &error, const TrackingAuthMethod &authMethod)
{
    // The error text is passed twice: inside the description, and as the argument whose presence
    // makes the builder add the error key and the "Error_input" event type.
    trackLoginEvent(authMethod, QString::fromLatin1(LoginSteps::FAIL),
                    QStringLiteral("Feilet ") + error + QLatin1Char(' '), error);
}

void Tracking::trackLoginEvent(const TrackingAuthMethod &authMethod, const QString &step,
                               const QString &descriptionPrefix, const std::optional<QString> &error)
{
    getDataCollector().trackEvent(m_metaCreator->metaForLoginEvent(authMethod, step, descriptionPrefix, error));
}

void Tracking::trackLogout(LogoutEvent event)
{
    getDataCollector().trackEvent(m_metaCreator->metaForLogoutEvent(event));
}

void Tracking::trackError(const QString &errorCode, const QString &errorMessage)
{
    getDataCollector().trackEvent(m_metaCreator->metaForError(errorCode, errorMessage));
}

void Tracking::trackError(const QString &errorCode, const std::exception &error)
{
    // A std::runtime_error saying "no reply" arrives as "std::runtime_error: no reply"; the
    // builder then sanitizes it like any other message.
    trackError(errorCode, printedForm(error));
}

void Tracking::trackMobilBankButtonUsed()
{
    getDataCollector().trackEvent(m_metaCreator->metaForTrackingMobilBankButtonUsed());
}

void Tracking::trackBrowserLenke(const QString &link)
{
    getDataCollector().trackEvent(m_metaCreator->metaForTrackingBrowserLinks(link));
}

void Tracking::trackHentReisekortFraLandingsside()
{
    getDataCollector().trackEvent(m_metaCreator->metaForHentReisekortFraLandingsside());
}

} // namespace svk
