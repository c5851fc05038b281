#include "platform/defaults/UserDefaults.h"

#include "platform/core/PrivateFiles.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
// QSettings writes its changes from the event loop of its thread too: that write takes the lock of
// every other read, change and write, so it never falls between the changes of one setObjects().
class LockedSettings final : public QSettings {
public:
    LockedSettings(const QString &iniFile, std::mutex &mutex)
        : QSettings(iniFile, QSettings::IniFormat)
        , m_mutex(mutex)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QSettings::event(event);
        std::lock_guard lock(m_mutex);
        return QSettings::event(event);
    }

private:
    std::mutex &m_mutex;
};

// Syncs the folder itself, so that the names in it (a file renamed into it) survive a power loss.
bool syncFolder(const QString &folder)
{
    int descriptor;
    do {
        descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return false;
    int synced;
    do {
        synced = ::fsync(descriptor);
    } while (synced != 0 && errno == EINTR);
    ::close(descriptor);
    return synced == 0;
}
} // namespace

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
    m_settings = std::make_unique<LockedSettings>(iniFile, m_mutex);
    m_folder = QFileInfo(iniFile).absolutePath();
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

void UserDefaults::setObjects(const QVariantMap &values)
{
    std::lock_guard lock(m_mutex);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isValid())
            m_settings->setValue(it.key(), it.value());
        else
            m_settings->remove(it.key());
    }
}

bool UserDefaults::synchronize(Sync how)
{
    std::lock_guard lock(m_mutex);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qWarning("UserDefaults: could not write or read %s", qPrintable(m_settings->fileName()));
        return false;
    }
    if (how == Sync::Durable && !syncFolder(m_folder)) {
        qWarning("UserDefaults: could not sync the folder of %s", qPrintable(m_settings->fileName()));
        return false;
    }
    return true;
}

} // namespace platform
