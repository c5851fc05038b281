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
// QSettings would write its changes from the event loop of the thread that made it, whenever that
// loop next turns (never, for a thread without one, and not at all when the process ends before
// then). Here every change writes the file itself, under the lock, so QSettings never writes on
// its own.
class SelfWritingSettings final : public QSettings {
public:
    explicit SelfWritingSettings(const QString &iniFile)
        : QSettings(iniFile, QSettings::IniFormat)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            return true;
        return QSettings::event(event);
    }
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
    m_settings = std::make_unique<SelfWritingSettings>(iniFile);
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
    write();
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_settings->remove(key);
    write();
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
    write();
}

bool UserDefaults::synchronize(Sync how)
{
    std::lock_guard lock(m_mutex);
    if (!write())
        return false;
    if (how == Sync::Durable && !syncFolder(m_folder)) {
        qWarning("UserDefaults: could not sync the folder of %s", qPrintable(m_settings->fileName()));
        return false;
    }
    return true;
}

void UserDefaults::setAfterWriteForTesting(std::function<void()> written)
{
    std::lock_guard lock(m_mutex);
    m_afterWrite = std::move(written);
}

bool UserDefaults::write()
{
    // A QSettings keeps its first error for good: after a failed write, a new one on the same file
    // starts without it. It holds the same values (the settings of one file share them in the
    // process), the changes not yet written included, which this write tries again.
    if (m_settings->status() != QSettings::NoError) {
        auto fresh = std::make_unique<SelfWritingSettings>(m_settings->fileName());
        const QStringList keys = m_settings->allKeys();
        for (const QString &key : fresh->allKeys()) {
            if (!keys.contains(key))
                fresh->remove(key);
        }
        for (const QString &key : keys)
            fresh->setValue(key, m_settings->value(key));
        m_settings = std::move(fresh);
    }
    m_settings->sync();
    if (m_afterWrite)
        m_afterWrite();
    if (m_settings->status() == QSettings::NoError)
        return true;
    qWarning("UserDefaults: could not write or read %s", qPrintable(m_settings->fileName()));
    return false;
}

} // namespace platform
