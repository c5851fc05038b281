/*
 * Builds the session's standard header fields from the device's languages, the app bundle's
 * information entries and the system version. The bundle texts go to userAgent(), which fills gaps
 * and then sends the finished line through transliteratedToASCII(), so the whole value is
 * converted and not just the app's name. Nothing is cached here; each call reads languages and
 * bundle again.
 */
#include "ClaimKit/core/DefaultHTTPHeaders.h"

#include <QLocale>
#include <QSysInfo>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace ck {

// The weight drops by 0.1 per position: "nb", "en" gives "nb;q=1.0, en;q=0.9". An empty list gives
// an empty string.
QString acceptLanguage(const QStringList &preferredLanguages)
{
    QStringList entries;
    for (int i = 0; i < preferredLanguages.size() && i < 6; ++i)
        entries << preferredLanguages.at(i) + QStringLiteral(";q=") + QString::number(1.0 - 0.1 * i, 'f', 1);
    return entries.join(QStringLiteral(", "));
}

std::optional<QString> transliteratedToASCII(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII; [:^ASCII:] Remove"), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator)
        return std::nullopt;
    // Both string types hold UTF-16, so the code units are handed over without conversion; the
    // length counts units, not characters.
    icu::UnicodeString value(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    transliterator->transliterate(value);
    return QString(reinterpret_cast<const QChar *>(value.getBuffer()), value.length());
}

QString userAgent(const QString &executable, const QString &version, const QString &build, const QString &system)
{
    auto orUnknown = [](const QString &part) { return part.isEmpty() ? QStringLiteral("Unknown") : part; };
    const QString text = orUnknown(executable) + u'/' + orUnknown(version) + QStringLiteral(" (") + orUnknown(build)
        + QStringLiteral("; iOS ") + system + u')';
    // If the transform cannot be made, the field is still sent on, with an empty value.
    return transliteratedToASCII(text).value_or(QString());
}

HTTPHeaders defaultHTTPHeaders()
{
    return defaultHTTPHeaders(platform::Bundle::main());
}

HTTPHeaders defaultHTTPHeaders(const platform::Bundle &mainBundle)
{
    // A missing entry, or one that is not text, becomes "Unknown" in userAgent().
    const auto info = [&mainBundle](const char *key) {
        return mainBundle.infoString(QString::fromLatin1(key)).value_or(QString());
    };
    return HTTPHeaders{
        {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip;q=1.0, compress;q=0.5")},
        {QStringLiteral("Accept-Language"), acceptLanguage(QLocale().uiLanguages())},
        {QStringLiteral("User-Agent"), userAgent(info("CFBundleExecutable"), info("CFBundleShortVersionString"),
                                                 info("CFBundleVersion"), QSysInfo::productVersion())},
    };
}

} // namespace ck
