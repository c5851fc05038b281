/*
 * Looks a two-character country code up in Qt's locale data, ignoring case ("no" and "NO" both
 * give "Norway"), and answers none when a step fails.
 */
#include "app/launch/CountryTranslator.h"

#include <QLocale>

namespace svk {

std::optional<QString> CountryTranslator::countryNameInEnglish(const QString &countryCode)
{
    if (countryCode.size() != 2)
        return std::nullopt;
    const QLocale::Territory territory = QLocale::codeToTerritory(countryCode.toUpper());
    if (territory == QLocale::AnyTerritory)
        return std::nullopt;
    const QString name = QLocale::territoryToString(territory);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace svk
