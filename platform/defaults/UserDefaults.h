#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QSettings;

namespace platform {

// The standard user defaults: an INI file in the app's data folder, over QSettings. Safe to use
// from any thread. Each change is written to the file before it returns, on the caller's thread
// (no event loop has to turn for it, and an end by exit() or a kill a moment later keeps it). Each
// write replaces the file by a complete new one (written to a temporary file and synced, then
// renamed over it), so a crash leaves the old file or the new one.
class UserDefaults {
public:
    // How synchronize() writes. Written: as above; after a power loss the folder may still name
    // the old file for a while (until the file system commits it). Durable: the file's folder is
    // synced too, so that the file as written survives a power loss once synchronize() returns:
    // for a note that must be on disk before a request goes out. It costs a sync of the folder on
    // every call, changes or none (an earlier write of the same note may not be durable yet).
    enum class Sync { Written, Durable };

    // "UserDefaults.ini" in QStandardPaths::AppDataLocation (needs the application's name set).
    static UserDefaults &standard();
    // A store in a file of the caller's choosing (tests).
    explicit UserDefaults(const QString &iniFile);
    ~UserDefaults();

    bool boolForKey(const QString &key) const;                       // absent: false
    std::optional<QString> stringForKey(const QString &key) const;   // absent: none
    std::optional<QVariantMap> dictionaryForKey(const QString &key) const;
    std::optional<QVariant> objectForKey(const QString &key) const;

    void setBool(bool value, const QString &key);
    void setString(const QString &value, const QString &key);
    void setDictionary(const QVariantMap &value, const QString &key);
    void setObject(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    // Sets each key of `values` to its value (an invalid one removes the key) under one lock, and
    // writes them in one: no write of the file holds some of them without the rest.
    void setObjects(const QVariantMap &values);
    // Writes what an earlier change could not (and takes in the changes another process made).
    // False, with a warning, when this write failed or, Durable, the folder could not be synced;
    // an earlier failure does not count.
    bool synchronize(Sync how = Sync::Written);

    // Tests: `written` runs after each write of the file, on the writing thread, under the lock
    // (the file is as that write left it while it runs). Set it while one thread uses the defaults.
    void setAfterWriteForTesting(std::function<void()> written);

private:
    std::optional<QVariant> value(const QString &key) const;
    // Writes the file; false, with a warning, when it could not. Under the lock.
    bool write();

    // Over every read, change and write of the file.
    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QString m_folder;
    std::function<void()> m_afterWrite;
};

} // namespace platform
