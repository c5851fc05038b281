/*
 * Reads and writes the app's small persistent values through one UserDefaults object, turning
 * loosely typed stored values into typed results and back. Getters check the stored type or
 * content and fall back to none, an empty container or the empty user, so a damaged value does not
 * reach callers as data. The notes of owed work are dictionaries or flags that a later process can
 * read; their setters replace a note whole, so a caller changing one entry has to pass the others
 * as well. The class keeps no copy of a value: getters go back to the defaults.
 */
#include "app/session/StoredPreferences.h"

#include "app/shell/Constants.h"
#include "app/shell/Logging.h"
#include "app/shell/VersionNumbers.h"

#include <platform/defaults/UserDefaults.h>

#include <QMetaType>
#include <QVariant>

namespace svk {

namespace {
namespace Keys = Constants::UserDefaultsKeys;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// These spellings are the stored format. Changing one would leave a value written by an earlier
// run unread under its old key.
const QString intentionKey = QStringLiteral("IntentionToHentReisekort");
const QString deletionOwedKey = QStringLiteral("sessionItemsDeletionOwed");
const QString removalOwedKey = QStringLiteral("deviceRemovalOwed");
const QString removalsUnansweredKey = QStringLiteral("deviceRemovalsUnanswered");
const QString requestsInDoubtKey = QStringLiteral("deviceRequestsInDoubt");
const QString webSessionEndOwedKey = QStringLiteral("webSessionEndOwed");
const QString clearingOwedKey = QStringLiteral("customerDataClearingOwed");

// The notes as stored; none (the key removed) when nothing is owed.
QVariant deletionNote(const QStringList &items)
{
    // The list is stored as a set: "a", "b", "a" becomes {a: true, b: true}.
    // sessionItemsDeletionOwed() reads the keys back.
    QVariantMap stored;
    for (const QString &item : items)
        stored.insert(item, true);
    return stored.isEmpty() ? QVariant() : QVariant(stored);
}

QVariant removalNote(const QMap<QString, int> &owed)
{
    // A count of 0 is still written: the entry itself says that the removal is owed, the number
    // only how often it has failed.
    QVariantMap stored;
    for (auto it = owed.cbegin(); it != owed.cend(); ++it)
        stored.insert(it.key(), it.value());
    return stored.isEmpty() ? QVariant() : QVariant(stored);
}

// A stored text; none for an absent value or one of another type.
std::optional<QString> textFor(const platform::UserDefaults &defaults, const QString &name)
{
    const std::optional<QVariant> value = defaults.objectForKey(name);
    // The type is checked before toString(), because QVariant would otherwise turn a number or a
    // boolean into text and pass it off as a stored string.
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}
} // namespace

StoredPreferences::StoredPreferences()
    : m_defaults(platform::UserDefaults::standard())
{
}

// Only a reference is kept, so the defaults passed in must outlive this object.
StoredPreferences::StoredPreferences(platform::UserDefaults &defaults)
    : m_defaults(defaults)
{
}

UserModel StoredPreferences::getUserModel() const
{
    const std::optional<QVariantMap> stored = m_defaults.dictionaryForKey(key(Keys::USER_MODEL));
    if (!stored)
        return UserModel(QString(), QString());
    // One value that is not a text voids the whole dictionary, even under a key that is not read
    // below. The result is then the empty user, never a half-filled one.
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return UserModel(QString(), QString());
    }
    const QString partref = key(Keys::PARTREF);
    const QString kundeForhold = key(Keys::KUNDE_FORHOLD);
    if (!stored->contains(partref) || !stored->contains(kundeForhold))
        return UserModel(QString(), QString());
    return UserModel(stored->value(partref).toString(), stored->value(kundeForhold).toString());
}

void StoredPreferences::storeUserModel(const UserModel &user)
{
    // Both fields go into one dictionary under one key, because getUserModel() accepts them only
    // together.
    m_defaults.setDictionary({{key(Keys::PARTREF), user.partref()}, {key(Keys::KUNDE_FORHOLD), user.kundeForhold()}},
                             key(Keys::USER_MODEL));
}

std::optional<QString> StoredPreferences::getUniqueIdentifier() const
{
    return textFor(m_defaults, key(Keys::UNIQUE_IDENTIFIER));
}

void StoredPreferences::storeUniqueIdentifier(const QString &identifier)
{
    m_defaults.setString(identifier, key(Keys::UNIQUE_IDENTIFIER));
}

bool StoredPreferences::hasStoredWebAppVersionNumberPreviously() const
{
    const std::optional<QString> version = textFor(m_defaults, key(Constants::WEBAPP_VERSION_NUMBER));
    if (!version)
        return false;
    logInfo(QStringLiteral("User has the following version number, which will be used: ") + *version,
            "hasStoredWebAppVersionNumberPreviously()");
    return true;
}

void StoredPreferences::storeWebAppVersionNumberToUserDefaults(const QString &version)
{
    m_defaults.setString(version, key(Constants::WEBAPP_VERSION_NUMBER));
}

bool StoredPreferences::hasLaunchedPreviously() const
{
    return m_defaults.boolForKey(key(Keys::HAS_LAUNCHED_PREVIOUSLY));
}

void StoredPreferences::setHasLaunchedPreviously()
{
    m_defaults.setBool(true, key(Keys::HAS_LAUNCHED_PREVIOUSLY));
}

std::optional<QString> StoredPreferences::currentDatabaseVersion() const
{
    return textFor(m_defaults, key(Keys::MIGRATE));
}

void StoredPreferences::setCurrentDatabaseVersion()
{
    // When there is no current version, the one recorded before stays as it was.
    if (const std::optional<QString> version = AppVersion::current())
        m_defaults.setString(*version, key(Keys::MIGRATE));
}

QStringList StoredPreferences::sessionItemsDeletionOwed(const QStringList &everyItem) const
{
    // Each item's own note; an earlier version noted one flag for every item.
    const std::optional<QVariantMap> items = m_defaults.dictionaryForKey(deletionOwedKey);
    // The same key can hold either form. Without a dictionary there it is read as the single flag,
    // which stands for the caller's full list when true and for nothing owed when false.
    if (!items)
        return m_defaults.boolForKey(deletionOwedKey) ? everyItem : QStringList();
    QStringList owed;
    for (auto it = items->cbegin(); it != items->cend(); ++it) {
        // An entry with an empty key or a false value is dropped. The result follows the map's key
        // order, not the order in which the items were passed to the setter.
        if (!it.key().isEmpty() && it.value().toBool())
            owed.append(it.key());
    }
    return owed;
}

void StoredPreferences::setSessionItemsDeletionOwed(const QStringList &items)
{
    // Replaces the earlier note rather than adding to it; an empty list clears it.
    m_defaults.setObject(deletionNote(items), deletionOwedKey);
}

QMap<QString, int> StoredPreferences::owedDeviceRemovals() const
{
    return deviceCounts(removalOwedKey);
}

void StoredPreferences::setOwedDeviceRemovals(const QMap<QString, int> &owed)
{
    m_defaults.setObject(removalNote(owed), removalOwedKey);
}

QMap<QString, int> StoredPreferences::unansweredDeviceRemovals() const
{
    return deviceCounts(removalsUnansweredKey);
}

QMap<QString, QStringList> StoredPreferences::deviceRequestsInDoubt() const
{
    QMap<QString, QStringList> requests;
    const std::optional<QVariantMap> stored = m_defaults.dictionaryForKey(requestsInDoubtKey);
    if (!stored)
        return requests;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        // One request is stored as a text, several as a list of texts.
        const QStringList entries = it.value().typeId() == QMetaType::QString ? QStringList{it.value().toString()}
                                                                              : it.value().toStringList();
        // A value that is neither a text nor a list, such as a number, converts to an empty list
        // and is dropped here.
        if (!it.key().isEmpty() && !entries.isEmpty())
            requests.insert(it.key(), entries);
    }
    return requests;
}

void StoredPreferences::setDeviceRequestsInDoubt(const QMap<QString, QStringList> &requests)
{
    QVariantMap stored;
    for (auto it = requests.cbegin(); it != requests.cend(); ++it) {
        // A device with no requests left is not written, matching the reader, which ignores empty
        // entries.
        if (!it.value().isEmpty())
            stored.insert(it.key(), it.value());
    }
    // An empty QVariant stands for removing the key. Whoever still needs
    // unansweredDeviceRemovals() has to read it before this call, since the old note goes even
    // when `requests` is empty.
    m_defaults.setObjects({{requestsInDoubtKey, stored.isEmpty() ? QVariant() : QVariant(stored)},
                           {removalsUnansweredKey, QVariant()}});
}

QMap<QString, int> StoredPreferences::deviceCounts(const QString &name) const
{
    QMap<QString, int> counts;
    const std::optional<QVariantMap> stored = m_defaults.dictionaryForKey(name);
    if (!stored)
        return counts;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        bool number = false;
        // The flag tells a real 0 from a failed conversion, which also returns 0. So 0 is kept and
        // the text "3" counts as 3, while "x" and -1 are left out.
        const int count = it.value().toInt(&number);
        if (!it.key().isEmpty() && number && count >= 0)
            counts.insert(it.key(), count);
    }
    return counts;
}

void StoredPreferences::setSignOutNotes(const QStringList &items, const QMap<QString, int> &owed)
{
    // Both notes are replaced in full, so an empty argument removes its key while the other note
    // is still written.
    m_defaults.setObjects({{deletionOwedKey, deletionNote(items)}, {removalOwedKey, removalNote(owed)}});
}

bool StoredPreferences::hasDeletedOldPublicData() const
{
    return m_defaults.boolForKey(key(Keys::HAS_DELETED_OLD_PUBLIC_DATA));
}

void StoredPreferences::setHasDeletedOldPublicData()
{
    m_defaults.setBool(true, key(Keys::HAS_DELETED_OLD_PUBLIC_DATA));
}

bool StoredPreferences::webSessionEndOwed() const
{
    return m_defaults.boolForKey(webSessionEndOwedKey);
}

void StoredPreferences::setWebSessionEndOwed(bool owed)
{
    // Nothing owed is stored as no key at all, not as a stored false.
    if (owed)
        m_defaults.setBool(true, webSessionEndOwedKey);
    else
        m_defaults.removeObjectForKey(webSessionEndOwedKey);
}

bool StoredPreferences::customerDataClearingOwed() const
{
    return m_defaults.boolForKey(clearingOwedKey);
}

void StoredPreferences::setCustomerDataClearingOwed(bool owed)
{
    if (owed)
        m_defaults.setBool(true, clearingOwedKey);
    else
        m_defaults.removeObjectForKey(clearingOwedKey);
}

void StoredPreferences::setIntentionToOpenCardAfterLogin(const QUrl &url)
{
    // Stored fully encoded, so that the strict parse in getIntentionToOpenCardAfterLogin() can
    // read the same address back.
    m_defaults.setString(url.toString(QUrl::FullyEncoded), intentionKey);
}

void StoredPreferences::clearIntentionToOpenCardAfterLogin()
{
    m_defaults.removeObjectForKey(intentionKey);
}

std::optional<QUrl> StoredPreferences::getIntentionToOpenCardAfterLogin() const
{
    const std::optional<QString> text = textFor(m_defaults, intentionKey);
    if (!text)
        return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it, so a damaged value reads as no
    // intention rather than as a slightly different address.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace svk
