/*
 * Strips a phone number of its separators, checks what is left and builds the "tel:" address from
 * it.
 */
#include "ClaimKit/car/PhoneCallURL.h"

#include <QRegularExpression>

namespace ck {

std::optional<QUrl> phoneCallURL(const QString &phoneNumber)
{
    static const QRegularExpression separators(QStringLiteral("[ \\-.()\\x{00A0}]"));
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9]{3,15}$"));
    QString digits = phoneNumber.trimmed();
    // Removal comes before the match: "+47 22.00" becomes "+472200" and passes, while "1-2"
    // becomes "12" and is too short.
    digits.remove(separators);
    if (!number.match(digits).hasMatch())
        return std::nullopt;
    QUrl url(QStringLiteral("tel:") + digits, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace ck
