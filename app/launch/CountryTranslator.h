#pragma once

#include <QString>

#include <optional>

namespace svk {

// The English name of a country from its ISO code ("NO" -> "Norway"); none for a code the locale
// data does not know.
class CountryTranslator {
public:
    static std::optional<QString> countryNameInEnglish(const QString &countryCode);
};

} // namespace svk
