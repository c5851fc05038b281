// Feeds arbitrary bytes to the platform's readers of outside input. The first byte picks the
// reader; the rest is the input. None may end the program, and each keeps its promise: a placemark
// has a valid position, a decoded tile or photo stays within its limits, a cookie read from a
// Set-Cookie value matches the address it came from, the cookie file and a cache entry (as a killed
// process may leave them) are read or refused without a crash, and a stored answer's Cache-Control
// and Expires fields give a freshness that follows from what they say; the Cookie header a page's
// request is forwarded with carries the page's own pairs as the page sent them, then the jar's
// cookies of the names the page did not send, each once.
#include "FuzzFatalError.h"

#include "platform/location/Geocoder.h"
#include "platform/maps/TileDecoder.h"
#include "platform/net/CacheFreshness.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/UrlCache.h"
#include "platform/net/UrlRequest.h"
#include "platform/photos/ImageDecoder.h"
#include "platform/web/NetForwarder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "platform parsers: %s\n", what);
        std::abort();
    }
}

QTemporaryDir &scratch()
{
    static QTemporaryDir folder;
    return folder;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the scratch file");
    file.write(bytes);
}

void readPlacemark(const QByteArray &bytes)
{
    if (const auto placemark = platform::Geocoder::placemark(QJsonDocument::fromJson(bytes).object()))
        require(placemark->coordinate.isValid(), "a placemark without a valid position");
}

void decodeTile(const QByteArray &bytes)
{
    if (const auto tile = platform::TileDecoder::decode(bytes)) {
        require(!tile->isNull(), "a null tile");
        require(tile->width() <= platform::TileDecoder::kMaxSide && tile->height() <= platform::TileDecoder::kMaxSide,
                "a tile beyond its size limit");
    }
}

void decodePhoto(const QByteArray &bytes)
{
    if (const auto photo = platform::ImageDecoder::decode(bytes)) {
        require(!photo->isNull(), "a null photo");
        require(qint64(photo->width()) * photo->height() <= platform::ImageDecoder::kMaximumPixels,
                "a photo beyond its pixel limit");
    }
}

void readSetCookie(const QByteArray &bytes)
{
    const QUrl url(QStringLiteral("https://www.solvarkin.test/kunde/side"));
    if (const auto cookie = platform::HttpCookie::fromSetCookieHeader(QString::fromUtf8(bytes), url)) {
        const QString host = url.host().toLower();
        QString domain = cookie->domain.toLower();
        if (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        require(!domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain)),
                "a cookie for a domain that does not cover the address it came from");
    }
}

void readCookieFile(const QByteArray &bytes)
{
    const QString path = scratch().filePath(QStringLiteral("Cookies.json"));
    writeFile(path, bytes);
    platform::CookieStore store(path);
    for (const auto &cookie : store.cookies())
        require(!cookie.name.isEmpty() || !cookie.domain.isEmpty(), "a cookie without name and domain");
}

// The entry is written under the file name the cache gives the fixed address, so that a reader
// who checks the name gets as far as the content.
void readCacheEntry(const QByteArray &bytes)
{
    const QString folder = scratch().filePath(QStringLiteral("UrlCache"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QUrl url(QStringLiteral("https://www.solvarkin.test/kort"));
    const QString key = QString::fromLatin1(url.toEncoded());
    writeFile(folder + QLatin1Char('/')
                  + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
                  + QStringLiteral(".cache"),
              bytes);
    platform::UrlCache cache(0, 1 << 20, folder);
    // The entries are the app's own private files: reading one must not crash, whatever it holds.
    cache.cachedResponseForRequest(platform::UrlRequest(url));
}

// The input is header lines ("Name: value"), as a stored answer and its request may carry them;
// the lines after an empty one are the request's.
void readFreshness(const QByteArray &bytes)
{
    platform::HttpHeaders response;
    platform::HttpHeaders request;
    platform::HttpHeaders *fields = &response;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.trimmed().isEmpty()) {
            fields = &request;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields->add(QString::fromUtf8(line.left(colon)).trimmed(), QString::fromUtf8(line.mid(colon + 1)));
    }
    namespace freshness = platform::cachefreshness;
    const auto expires = freshness::expires(response);
    if (expires)
        require(expires->isValid() && expires->timeSpec() == Qt::UTC, "an Expires date that is no valid UTC time");
    const bool noCache = freshness::cacheControlHas(response, QLatin1String("no-cache"))
                         || freshness::cacheControlHas(request, QLatin1String("no-cache"));
    const QDateTime storedAt(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    for (const qint64 seconds : {qint64(0), qint64(59), qint64(86400), qint64(1) << 40}) {
        const QDateTime now = storedAt.addSecs(seconds);
        const bool fresh = freshness::isFresh(response, request, storedAt, now);
        require(!(fresh && noCache), "fresh although no-cache was asked for");
        if (const auto maxAge = freshness::maxAge(response); maxAge && !noCache)
            require(fresh == (seconds < *maxAge), "freshness that does not follow max-age");
        else if (!noCache)
            require(fresh == (expires && now < *expires), "freshness that does not follow Expires");
    }
}

// The input is the Cookie fields a page's request carries, one a line, then an empty line and the
// jar's cookies for the address, "name=value" one a line.
void mergeCookieHeader(const QByteArray &bytes)
{
    QList<QByteArray> engine;
    QList<platform::HttpCookie> jar;
    bool inJar = false;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!inJar && line.isEmpty()) {
            inJar = true;
        } else if (!inJar) {
            engine.append(line);
        } else {
            platform::HttpCookie cookie;
            const QString text = QString::fromUtf8(line);
            cookie.name = text.section(QLatin1Char('='), 0, 0);
            cookie.value = text.section(QLatin1Char('='), 1);
            cookie.domain = QStringLiteral("www.solvarkin.test");
            jar.append(cookie);
        }
    }
    // What the header must say, from the inputs' own terms: the page's pairs as sent, then the
    // first jar cookie of each name that neither the page nor an earlier jar cookie has.
    QStringList expected;
    QSet<QString> names;
    for (const QByteArray &field : engine) {
        for (const QByteArray &pair : field.split(';')) {
            const QString text = QString::fromUtf8(pair.trimmed());
            if (!text.isEmpty()) {
                expected.append(text);
                names.insert(text.section(QLatin1Char('='), 0, 0).trimmed());
            }
        }
    }
    for (const platform::HttpCookie &cookie : jar) {
        if (!names.contains(cookie.name)) {
            names.insert(cookie.name);
            expected.append(cookie.name + QLatin1Char('=') + cookie.value);
        }
    }
    const std::optional<QString> header = platform::web::NetForwarder::mergedCookieHeader(engine, jar);
    require(header.has_value() == !expected.isEmpty(), "a Cookie header for no cookie, or none for some");
    if (header)
        require(*header == expected.join(QStringLiteral("; ")),
                "a Cookie header other than the page's pairs and the jar's other cookies");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    runParser(false, [&] {
        switch (data[0] % 8) {
        case 0: return readPlacemark(bytes);
        case 1: return decodeTile(bytes);
        case 2: return decodePhoto(bytes);
        case 3: return readSetCookie(bytes);
        case 4: return readCookieFile(bytes);
        case 5: return readCacheEntry(bytes);
        case 6: return readFreshness(bytes);
        default: return mergeCookieHeader(bytes);
        }
    });
    return 0;
}
