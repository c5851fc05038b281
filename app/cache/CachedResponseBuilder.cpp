/*
 * Classifies an answer by its URL and, if it may be kept, turns it into an unsaved item in the
 * given context. The classification comes first because it decides whether a signed-in user is
 * required, and it is stored with the item so that a sign-out can find it.
 */
#include "app/cache/CachedResponseBuilder.h"

#include "app/cache/CacheModel.h"
#include "app/session/UserManager.h"
#include "app/shell/Constants.h"

#include <platform/store/ManagedObject.h>
#include <platform/store/ManagedObjectContext.h>

#include <QDateTime>

namespace svk {

// Segments are compared whole and case-sensitively: "/a/_public/b" is not customer data, while
// "/a/my_public/b" is unless the host exempts it. An address that fits no exception counts as
// customer data.
bool CachedResponseBuilder::isKundedata(const QUrl &url)
{
    static const QString exchangeRateHost = QUrl(Constants::URLs::EXCHANGE_RATES()).host();
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (segment == QLatin1String("_public") || segment == QLatin1String("cms"))
            return false;
    }
    // The host as written in the address (QUrl keeps a registered name in lower case).
    return url.host(QUrl::FullyEncoded) != exchangeRateHost;
}

std::shared_ptr<platform::ManagedObject> CachedResponseBuilder::createCachedResponse(const QUrl &url, const QByteArray &data,
                                                                                    const platform::HttpResponse &response,
                                                                                    platform::ManagedObjectContext &context)
{
    using A = CachedURLResponseEntity::Attributes;
    const bool kundedata = isKundedata(url);
    // Checked before the insert, so a refused answer leaves nothing in the context.
    if (kundedata && !UserManager::sharedInstance().isLoggedIn())
        return nullptr;

    std::shared_ptr<platform::ManagedObject> item = context.insertNewObject(CachedURLResponseEntity::name());
    item->setValue(QString::fromLatin1(A::data), data);
    item->setValue(QString::fromLatin1(A::url), url.toString(QUrl::FullyEncoded));
    item->setValue(QString::fromLatin1(A::timestamp), QDateTime::currentDateTimeUtc());
    // An empty type is stored as unset, and the mapper then leaves the header out.
    item->setValue(QString::fromLatin1(A::mimeType), response.mimeType.isEmpty() ? QVariant() : QVariant(response.mimeType));
    item->setValue(QString::fromLatin1(A::encoding),
                   response.textEncodingName.isEmpty() ? QVariant() : QVariant(response.textEncodingName));
    item->setValue(QString::fromLatin1(A::kundedata), kundedata);
    // Zero and negative codes are stored as 200; 404 stays 404.
    item->setValue(QString::fromLatin1(A::statusCode), qint64(response.statusCode > 0 ? response.statusCode : 200));
    return item;
}

} // namespace svk
