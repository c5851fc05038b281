#include "app/session/KnownSessionItems.h"

#include "app/session/KeychainManager.h"
#include "app/session/StoredPreferences.h"

#include <QMutexLocker>

#include <algorithm>

namespace svk {

namespace {
using ReadError = platform::SecretStore::ReadError;
using Outcome = platform::SecretStore::Outcome;

const QString sessionKeys[] = {QStringLiteral("token"), QStringLiteral("csrf-token")};
} // namespace

KnownSessionItems &KnownSessionItems::shared()
{
    static KnownSessionItems *items = new KnownSessionItems; // lives for the process
    return *items;
}

KnownSessionItems::KnownSessionItems()
{
    // A sign-out that an earlier process could not carry out in the keychain still holds here.
    if (StoredPreferences().sessionItemsDeletionOwed()) {
        for (const QString &key : sessionKeys)
            m_items.insert(key, Item{std::nullopt, false, 0});
    }
}

std::optional<QString> KnownSessionItems::read(const QString &key, State *state)
{
    const auto say = [state](State value) {
        if (state)
            *state = value;
    };
    Item item;
    bool knownItem = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_items.constFind(key);
        knownItem = found != m_items.cend();
        if (knownItem)
            item = *found;
    }
    if (knownItem && !item.kept) {
        if (item.text) {
            // Written, and not kept: the keychain has nothing better to say.
            say(State::Present);
            return item.text;
        }
        // Deleted, and still in the keychain: the sign-out's deletions are carried out first (not a
        // clear, which would take an item written since).
        QHash<QString, quint64> owed;
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
                if (!it->text && !it->kept)
                    owed.insert(it.key(), it->generation);
            }
        }
        QHash<QString, quint64> removed;
        for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
            if (KeychainManager::sharedManager().remove(it.key()) == Outcome::Done)
                removed.insert(it.key(), it.value());
        }
        QMutexLocker lock(&m_mutex);
        for (auto it = removed.cbegin(); it != removed.cend(); ++it) {
            auto current = m_items.find(it.key());
            if (current != m_items.end() && current->generation == it.value() && !current->text)
                current->kept = true;
        }
        noteDeletionOwed();
        say(State::Absent);
        return std::nullopt;
    }

    auto error = ReadError::NotFound;
    std::optional<QString> text = KeychainManager::sharedManager().text(key, &error);
    QMutexLocker lock(&m_mutex);
    if (text || error != ReadError::Unreadable) {
        learn(key, item.generation, text);
        say(text ? State::Present : State::Absent);
        return text;
    }
    // Not known to the keychain now: what the process knows, if anything.
    const auto current = m_items.constFind(key);
    if (current == m_items.cend()) {
        say(State::NotKnown);
        return std::nullopt;
    }
    say(current->text ? State::Present : State::Absent);
    return current->text;
}

void KnownSessionItems::learn(const QString &key, quint64 generation, std::optional<QString> text)
{
    auto current = m_items.find(key);
    if (current == m_items.end()) {
        m_items.insert(key, Item{std::move(text), true, 0});
        return;
    }
    if (current->generation != generation)
        return;
    current->text = std::move(text);
    current->kept = true;
}

bool KnownSessionItems::write(const QString &key, const QString &text)
{
    const bool kept = KeychainManager::sharedManager().setText(text, key) == Outcome::Done;
    QMutexLocker lock(&m_mutex);
    Item &item = m_items[key];
    item.text = text;
    item.kept = kept;
    ++item.generation;
    noteDeletionOwed();
    return kept;
}

void KnownSessionItems::clear()
{
    const bool cleared = KeychainManager::sharedManager().clear() == Outcome::Done;
    QMutexLocker lock(&m_mutex);
    for (const QString &key : sessionKeys) {
        Item &item = m_items[key];
        item.text.reset();
        item.kept = cleared;
        ++item.generation;
    }
    noteDeletionOwed();
}

KnownSessionItems::State KnownSessionItems::known(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_items.constFind(key);
    if (found == m_items.cend())
        return State::NotKnown;
    // An empty text is no item's worth, as a read of it gives none.
    return found->text && !found->text->isEmpty() ? State::Present : State::Absent;
}

void KnownSessionItems::noteDeletionOwed()
{
    const bool owed = std::any_of(m_items.cbegin(), m_items.cend(), [](const Item &item) { return !item.text && !item.kept; });
    StoredPreferences preferences;
    if (preferences.sessionItemsDeletionOwed() != owed)
        preferences.setSessionItemsDeletionOwed(owed);
}

} // namespace svk
