/*
 * Holds the fixed phone numbers, addresses, header names and product tables, taking several of
 * them from the build settings. Single values live in function-local statics, so the returned
 * references stay valid and the first read decides the value. That matters for the Falck values,
 * which depend on whether a delegate is set at that moment. The lists and the report-type table
 * are returned by value, so a caller may change its copy freely.
 */
#include "ClaimKit/core/FrameworkConfig.h"

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"

#include <BuildSettings.h>

namespace ck {

namespace {
// "tel:" and the number (RFC 3966). The "tel://" form would make the number a host name, which
// the URL type turns into an IPv4 address when it is all digits.
QUrl telURL(const char *number)
{
    return QUrl(QStringLiteral("tel:") + QString::fromLatin1(number), QUrl::StrictMode);
}

// Keeps nothing itself. The "first read" comes from the callers, which use it only while
// initialising their statics; called elsewhere it would give the delegate's current answer.
std::optional<ClaimKitEnvironment> environmentAtFirstRead()
{
    const auto delegate = frameworkDelegate();
    if (!delegate)
        return std::nullopt;
    return delegate->environment();
}
} // namespace

const QUrl &FrameworkConfig::SolvarkinCustomerCenter::callURL()
{
    static const QUrl url = telURL(svk::settings::CUSTOMER_CENTER_NUMBER);
    return url;
}

const QUrl &FrameworkConfig::SolvarkinCustomerCenterOutOfNorway::callURL()
{
    static const QUrl url = telURL(svk::settings::CUSTOMER_CENTER_ABROAD_NUMBER);
    return url;
}

const QUrl &FrameworkConfig::SOSInternational::callURL()
{
    static const QUrl url = telURL(svk::settings::SOS_INTERNATIONAL_NUMBER);
    return url;
}

const QUrl &FrameworkConfig::SolvarkinWebPageURLS::carInsuranceWebPage()
{
    static const QUrl url(QStringLiteral("https://") + QString::fromLatin1(svk::settings::WEB_HOST)
                          + QStringLiteral("/privat/forsikring/bilforsikring"));
    return url;
}

// A macro rather than a helper function because QStringLiteral needs a literal at compile time.
// Each use defines a separate accessor with a static of its own.
#define CK_CONSTANT_TEXT(function, text)                                                                     \
    const QString &function()                                                                                \
    {                                                                                                        \
        static const QString value = QStringLiteral(text);                                                   \
        return value;                                                                                        \
    }

CK_CONSTANT_TEXT(FrameworkConfig::Headers::ACCEPT_KEY, "Accept")
CK_CONSTANT_TEXT(FrameworkConfig::Headers::APPLICATION_JSON_VALUE, "application/json")
CK_CONSTANT_TEXT(FrameworkConfig::Headers::CONTENT_TYPE_KEY, "Content-Type")
CK_CONSTANT_TEXT(FrameworkConfig::Headers::APPLICATION_XML_VALUE, "application/xml")
CK_CONSTANT_TEXT(FrameworkConfig::Headers::REQUESTED_BY_KEY, "X-Requested-By")
CK_CONSTANT_TEXT(FrameworkConfig::Notifications::popToInsurancelistNotification, "popToInsurancelistNotification")
CK_CONSTANT_TEXT(FrameworkConfig::Notifications::updateToSelectedDamageAreaNotification,
                 "updateToSelectedDamageAreaNotification")

#undef CK_CONSTANT_TEXT

const std::optional<QUrl> &FrameworkConfig::FalckIntegration::networkingBaseURL()
{
    // The lambda runs once and lets the early returns feed a single static. An absent result is
    // kept just like a good one, so a delegate set later does not change it.
    static const std::optional<QUrl> url = []() -> std::optional<QUrl> {
        const auto environment = environmentAtFirstRead();
        if (!environment)
            return std::nullopt;
        // Only Production selects the production address; every other environment gets staging.
        const QUrl candidate(QString::fromLatin1(*environment == ClaimKitEnvironment::Production
                                                     ? svk::settings::FALCK_PRODUCTION_URL
                                                     : svk::settings::FALCK_STAGING_URL),
                             QUrl::StrictMode);
        // isValid() alone is too weak: a text such as "example/path" parses as a valid relative
        // URL. Scheme and host are needed for a base address.
        if (!candidate.isValid() || candidate.scheme().isEmpty() || candidate.host().isEmpty())
            return std::nullopt;
        return candidate;
    }();
    return url;
}

const QString &FrameworkConfig::FalckIntegration::partnerReference()
{
    // Only the presence of a delegate counts here; the environment itself does not change the
    // value. This static and those of the URL and the key are each set at their own first read, so
    // the delegate must be in place before the earliest of them.
    static const QString value = environmentAtFirstRead()
        ? QString::fromLatin1(svk::settings::FALCK_PARTNER_REFERENCE) : QString();
    return value;
}

const QString &FrameworkConfig::FalckIntegration::partnerKey()
{
    static const QString value = environmentAtFirstRead() ? QString::fromLatin1(svk::settings::FALCK_PARTNER_KEY)
                                                          : QString();
    return value;
}

QStringList FrameworkConfig::deprecatedProductRiscNumbers()
{
    return {"1270", "1323", "1345", "1470", "1348", "1278", "1279"};
}

QStringList FrameworkConfig::vehicleProductRiscNumbers()
{
    return {"1460", "1374", "1471", "1364", "1481", "7020", "4202", "7002", "7003", "1465"};
}

// The seven deprecated numbers come first, then five more, twelve in all. A number added to the
// deprecated list therefore also counts as travel. None of the twelve is in the vehicle list, and
// code that sorts products by these lists needs it to stay so.
QStringList FrameworkConfig::travelProductRiscNumbers()
{
    return deprecatedProductRiscNumbers() + QStringList{"4370", "4390", "1880", "1882", "1884"};
}

// The codes cannot be worked out from the key: RE8100 holds RE910, and RE2100 starts at RE260.
// QMap sorts its keys, so iteration gives the AR entries before the RE ones, whatever the order
// here, while each list keeps its written order.
QMap<QString, QStringList> FrameworkConfig::incidentCodesByReportType()
{
    QMap<QString, QStringList> table{
        {"RE1000", {"RE110", "RE120", "RE130", "RE140"}},
        {"RE2000", {"RE210", "RE220", "RE230", "RE240", "RE250"}},
        {"RE2100", {"RE260", "RE270", "RE280", "RE290"}},
        {"RE3000", {"RE310", "RE320"}},
        {"RE4000", {"RE410"}},
        {"RE4100", {"RE411"}},
        {"RE6000", {"RE610", "RE620", "RE630"}},
        {"RE8100", {"RE910"}},
    };
    // insert() replaces the entry of a key that already exists, so a repeated key would lose its
    // earlier list.
    table.insert("AR1000", {"MV004", "MV005", "MV007", "MV008", "MV010", "MV012", "MV013"});
    table.insert("AR2000", {"MV020", "MV028", "MV025", "MV026"});
    table.insert("AR9000", {"MV060"});
    table.insert("AR9100", {"MV050"});
    return table;
}

} // namespace ck
