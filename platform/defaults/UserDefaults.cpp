#include "platform/defaults/UserDefaults.h"

#include "platform/core/PrivateFiles.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                 + QStringLiteral("/UserDefaults.ini"));
    return defaults;
}

UserDefaults::UserDefaults(const QString &iniFile)
{
    // The defaults hold the customer's session state. The file exists 0600 before the settings
    // write it: they keep an existing file's mode when they replace it.
    QString reason;
    if (!makePrivateFolder(QFileInfo(iniFile).absolutePath(), &reason))
        qWarning("UserDefaults: %s", qPrintable(reason));
    if (!makePrivateFile(iniFile, &reason))
        qWarning("UserDefaults: %s", qPrintable(reason));
    m_settings = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

std::optional<QVariant> UserDefaults::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return std::nullopt;
    return stored;
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const auto stored = value(key);
    return stored && stored->toBool();
}

std::optional<QString> UserDefaults::stringForKey(const QString &key) const
{
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    switch (stored->typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QVariantHash:
    case QMetaType::QStringList:
        return std::nullopt;
    default:
        if (!stored->canConvert<QString>())
            return std::nullopt;
        return stored->toString();
    }
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString &key) const
{
    const auto stored = value(key);
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return stored->toMap();
}

std::optional<QVariant> UserDefaults::objectForKey(const QString &key) const
{
    return value(key);
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setString(const QString &value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setDictionary(const QVariantMap &value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_settings->remove(key);
}

void UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        qWarning("UserDefaults: could not write or read %s", qPrintable(m_settings->fileName()));
}

} // namespace platform
