#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

class QSettings;

namespace platform {

// The standard user defaults: an INI file in the app's data folder, over QSettings. Safe to use
// from any thread. Changes reach the file on synchronize() and when the object goes.
class UserDefaults {
public:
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
    void synchronize();

private:
    std::optional<QVariant> value(const QString &key) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform
