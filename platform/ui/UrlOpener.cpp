/*
 * Decides which addresses may leave the app and in what form, then hands them to the desktop.
 * desktopUrl() picks a rule by scheme and returns an empty URL for whatever it refuses.
 * canOpenUrl() and openUrl() both rely on that answer, so they refuse the same addresses. The
 * app-settings address goes round it: it runs the function kept in appSettingsOpener() and counts
 * as refused while that is empty.
 */
#include "platform/ui/UrlOpener.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

namespace platform {

namespace {
// "tel:+47 22 33 44 55", "tel://+4722334455": digits with the usual separators, nothing else.
std::optional<QString> phoneNumber(const QUrl &url)
{
    QString number;
    bool isAddress = false;
    const quint32 asAddress = QHostAddress(url.host()).toIPv4Address(&isAddress);
    if (isAddress && url.path().isEmpty()) {
        // QUrl reads "tel://22334455" as the IPv4 host 1.84.203.247: the number it was.
        number = QString::number(asAddress);
    } else {
        number = QUrl::fromPercentEncoding(
            url.toString(QUrl::RemoveScheme | QUrl::RemoveQuery | QUrl::RemoveFragment).toUtf8());
        // With the scheme removed, the slashes that introduce a host can still stand in front of
        // the number.
        while (number.startsWith(QLatin1Char('/')))
            number.remove(0, 1);
    }
    // The length of 3 to 32 counts separators but not a leading plus, and a plus is accepted only
    // in front. "+47 22 33 44 55" passes and becomes "+4722334455" below.
    static const QRegularExpression allowed(QStringLiteral("^\\+?[0-9 ()\\-]{3,32}$"));
    if (!allowed.match(number).hasMatch())
        return std::nullopt;
    number.remove(QRegularExpression(QStringLiteral("[ ()\\-]")));
    return number;
}

// "maps:?q=Storgata 1, Oslo", "maps:?daddr=59.91,10.75", "maps:?ll=59.91,10.75": the desktop's
// map handlers take geo: addresses (RFC 5870).
QUrl mapsAddress(const QUrl &url)
{
    const QUrlQuery query(url);
    static const QRegularExpression coordinates(QStringLiteral("^\\s*(-?\\d{1,3}(\\.\\d+)?)\\s*,\\s*(-?\\d{1,3}(\\.\\d+)?)\\s*$"));
    // Coordinates under any of these keys win over text: "q=Oslo&ll=59.91,10.75" gives
    // "geo:59.91,10.75". Captures 1 and 3 are the whole numbers; 2 and 4 hold just their
    // fractions.
    for (const char *key : {"daddr", "ll", "sll"}) {
        const auto match = coordinates.match(query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded));
        if (match.hasMatch())
            return QUrl(QStringLiteral("geo:%1,%2").arg(match.captured(1), match.captured(3)));
    }
    // "daddr" is tried again because a destination may be a street address instead of coordinates.
    // The first key with text is sent as a search, as in "geo:0,0?q=Oslo".
    for (const char *key : {"q", "daddr", "address"}) {
        const QString text = query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded).trimmed();
        if (!text.isEmpty()) {
            QUrl geo(QStringLiteral("geo:0,0"));
            QUrlQuery search;
            search.addQueryItem(QStringLiteral("q"), text);
            geo.setQuery(search);
            return geo;
        }
    }
    return {};
}

std::function<void()> &appSettingsOpener()
{
    static std::function<void()> opener;
    return opener;
}

bool isAppSettings(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("app-settings"), Qt::CaseInsensitive) == 0;
}
} // namespace

void UrlOpener::setAppSettingsOpener(std::function<void()> opener) { appSettingsOpener() = std::move(opener); }

QUrl UrlOpener::url(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QLatin1String scheme : {QLatin1String("tel://"), QLatin1String("sms://")}) {
        if (trimmed.startsWith(scheme, Qt::CaseInsensitive))
            return QUrl(trimmed.left(scheme.size() - 2).toLower() + trimmed.mid(scheme.size()));
    }
    return QUrl(trimmed);
}

QUrl UrlOpener::desktopUrl(const QUrl &url)
{
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("sms")) {
        const auto number = phoneNumber(url);
        // The address is rebuilt from the checked number alone, so a query or fragment does not
        // reach the desktop.
        return number ? QUrl(scheme + QLatin1Char(':') + *number) : QUrl();
    }
    // A mail address must name a recipient in its path: "mailto:?subject=Hi" is refused.
    if (scheme == QLatin1String("mailto"))
        return url.path().contains(QLatin1Char('@')) ? url : QUrl();
    if (scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("maps"))
        return mapsAddress(url);
    return {};
}

bool UrlOpener::canOpenUrl(const QUrl &url)
{
    if (isAppSettings(url))
        return bool(appSettingsOpener());
    return desktopUrl(url).isValid();
}

void UrlOpener::openUrl(const QUrl &url, std::function<void(bool)> completion)
{
    bool opened = false;
    if (isAppSettings(url)) {
        // Copied: the page may install another opener as it opens.
        if (const auto opener = appSettingsOpener()) {
            opener();
            opened = true;
        }
    } else {
        const QUrl target = desktopUrl(url);
        opened = target.isValid() && QDesktopServices::openUrl(target);
    }
    // Only the scheme is logged, which keeps phone numbers and mail addresses out of the log.
    if (!opened)
        qWarning("platform/ui: not opened: an address of scheme \"%s\"", qPrintable(url.scheme()));
    // The completion is deferred for refused addresses too, so it does not run before openUrl()
    // has returned.
    if (completion)
        QTimer::singleShot(0, [completion = std::move(completion), opened] { completion(opened); });
}

} // namespace platform
