/*
 * Reads and parses the main bundle's BundleInfo.json anew on each lookup.
 */
#include "session/BundleInfo.h"

#include <bundle/Bundle.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace svk {

std::optional<QString> mainBundleInfoString(const QString &key)
{
    const auto data = platform::Bundle::main().dataForResource(QStringLiteral("BundleInfo"), QStringLiteral("json"));
    if (!data)
        return std::nullopt;
    // Malformed JSON or a non-object root yields an empty object, so the lookup ends as nullopt.
    const QJsonValue value = QJsonDocument::fromJson(*data).object().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace svk
