/*
 * Holds the app's Norwegian texts in one table, built at the first lookup and kept from then on;
 * the offline login and logout alerts take their messages here.
 */
#include "app/cards/LocalizedStrings.h"

#include <QHash>

namespace svk {

QString LocalizedStrings::text(const QString &key)
{
    static const QHash<QString, QString> table{
        {QString::fromLatin1(CANNOT_LOGIN_WITHOUT_NETWORK),
         QStringLiteral("Du må være koblet til internett for å logge inn. Sjekk nettverket og prøv igjen.")},
        {QString::fromLatin1(CANNOT_LOGOUT_WITHOUT_NETWORK),
         QStringLiteral("Du må være koblet til internett for å logge ut. Sjekk nettverket og prøv igjen.")},
    };
    return table.value(key, key);
}

} // namespace svk
