/*
 * Finds and reads files in the Qt resource system below a folder named after the bundle.
 * infoString() reads through dataForResource(), which in turn relies on pathForResource(), so the
 * checks on names apply to all three. An absent resource gives an empty optional.
 */
#include "platform/bundle/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

Bundle::Bundle(QString name)
    : m_name(std::move(name))
{
}

const Bundle &Bundle::main()
{
    static const Bundle bundle(QStringLiteral("Solvarkin"));
    return bundle;
}

std::optional<QString> Bundle::pathForResource(const QString &name, const QString &type) const
{
    // Neither part may step out of the bundle's folder.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || type.contains(QLatin1String("..")))
        return std::nullopt;
    // In the main bundle, "logo" with type "png" becomes ":/Solvarkin/logo.png".
    QString path = QStringLiteral(":/%1/%2").arg(m_name, name);
    if (!type.isEmpty())
        path += QLatin1Char('.') + type;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return path;
}

std::optional<QByteArray> Bundle::dataForResource(const QString &name, const QString &type) const
{
    const auto path = pathForResource(name, type);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> Bundle::infoString(const QString &key) const
{
    const auto data = dataForResource(QStringLiteral("BundleInfo"), QStringLiteral("json"));
    if (!data)
        return std::nullopt;
    // The file is read and parsed on each call. Invalid JSON gives an empty object, so the lookup
    // yields an undefined value and the result is none, as for a missing key.
    const QJsonValue value = QJsonDocument::fromJson(*data).object().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace platform
