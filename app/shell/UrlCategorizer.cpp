/*
 * Sorts addresses by plain prefix comparison on their text. The QUrl forms turn the address into
 * text and pass it to the QString forms, so both give the same answer.
 */
#include "app/shell/UrlCategorizer.h"

#include "app/shell/Constants.h"

#include <QStringList>

namespace svk {

namespace {
QString absoluteString(const QUrl &url)
{
    // The fully encoded form keeps percent-encoding, so the text compared is ASCII. An empty URL
    // becomes an empty text, which belongs to no category.
    return url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
}
} // namespace

bool UrlCategorizer::isPrivateAreaUrl(const QString &absoluteText)
{
    if (absoluteText.isEmpty())
        return false;
    // One match is enough, so the order of the prefixes does not change the answer.
    for (const QString &prefix : Constants::URLs::PRIVATE_AREA_PREFIXES()) {
        if (absoluteText.startsWith(prefix))
            return true;
    }
    return false;
}

bool UrlCategorizer::isLoginUrl(const QString &absoluteText)
{
    return !absoluteText.isEmpty() && absoluteText.startsWith(Constants::URLs::EAI());
}

bool UrlCategorizer::isExchangeRateUrl(const QString &absoluteText)
{
    return !absoluteText.isEmpty() && absoluteText.startsWith(Constants::URLs::EXCHANGE_RATES());
}

bool UrlCategorizer::isPrivateAreaUrl(const QUrl &url) { return isPrivateAreaUrl(absoluteString(url)); }
bool UrlCategorizer::isLoginUrl(const QUrl &url) { return isLoginUrl(absoluteString(url)); }
bool UrlCategorizer::isExchangeRateUrl(const QUrl &url) { return isExchangeRateUrl(absoluteString(url)); }

} // namespace svk
