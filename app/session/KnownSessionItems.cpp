#include "app/session/KnownSessionItems.h"

#include "app/session/KeychainManager.h"
#include "app/session/SignInGeneration.h"
#include "app/session/StoredPreferences.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/keychain/KeychainSecretStore.h>
#include <platform/keychain/SecretStore.h>

#include <QList>
#include <QMutexLocker>
#include <QStringList>

#include <iterator>
#include <utility>

namespace svk {

namespace {
using ReadError = platform::SecretStore::ReadError;
using Outcome = platform::SecretStore::Outcome;

const QString sessionKeys[] = {QStringLiteral("token"), QStringLiteral("csrf-token")};

QMutex beforeChangeMutex;
std::function<void()> &beforeChange()
{
    static std::function<void()> hook;
    return hook;
}

void runBeforeChange(const std::optional<quint64> &change)
{
    if (!change)
        return;
    std::function<void()> hook;
    {
        QMutexLocker lock(&beforeChangeMutex);
        hook = beforeChange();
    }
    if (hook)
        hook();
}
} // namespace

void KnownSessionItems::setBeforeChangeForTesting(std::function<void()> hook)
{
    QMutexLocker lock(&beforeChangeMutex);
    beforeChange() = std::move(hook);
}

KnownSessionItems &KnownSessionItems::shared()
{
    // Lives for the process.
    static KnownSessionItems *items = [] {
        auto *made = new KnownSessionItems(KeychainManager::sharedManager(), platform::UserDefaults::standard());
        // A keyring that answers again (started again under the process, or one that did not answer)
        // gets what the keychain could not keep or carry out meanwhile: a sign-out's deletion among
        // them, in this process.
        platform::KeychainSecretStore::whenAnsweringAgain([made] {
            platform::GlobalQueue::async(platform::QueuePriority::Utility, [made] { made->settleUnconfirmed(); });
        });
        return made;
    }();
    return *items;
}

KnownSessionItems::KnownSessionItems(platform::SecretStore &keychain, platform::UserDefaults &defaults)
    : m_keychain(keychain)
    , m_defaults(defaults)
{
    // A deletion that an earlier process did not see confirmed still holds here, and is carried
    // out at the first read.
    const QStringList everyItem(std::cbegin(sessionKeys), std::cend(sessionKeys));
    for (const QString &key : StoredPreferences(m_defaults).sessionItemsDeletionOwed(everyItem)) {
        if (everyItem.contains(key))
            m_items.insert(key, Item{std::nullopt, false, true, false, 0, {}, {}});
    }
}

KnownSessionItems::~KnownSessionItems()
{
    QMutexLocker lock(&m_mutex);
    while (m_deletionsUnderWay > 0)
        m_deletionEnded.wait(&m_mutex);
}

std::optional<QString> KnownSessionItems::read(const QString &key, State *state)
{
    const auto say = [state](State value) {
        if (state)
            *state = value;
    };
    bool confirmed = true;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_items.constFind(key);
        if (found != m_items.cend()) {
            // Signed out: what the keychain holds goes with the sign-out's deletion.
            if (found->leaving) {
                say(State::Absent);
                return std::nullopt;
            }
            confirmed = found->confirmed;
            generation = found->generation;
            // A sign-out's deletion is under way and may wait for the keyring: what the process
            // knows, without a change of the keychain's that would wait behind it.
            if (!confirmed && m_deletionsUnderWay > 0) {
                say(found->text ? State::Present : State::Absent);
                return found->text;
            }
        }
    }
    if (!confirmed) {
        // The keychain has nothing better to say than what the process knows; it is told so.
        {
            QMutexLocker changes(&m_changes);
            settle();
        }
        QMutexLocker lock(&m_mutex);
        const std::optional<QString> text = m_items.value(key).text;
        say(text ? State::Present : State::Absent);
        return text;
    }

    auto error = ReadError::NotFound;
    std::optional<QString> text = m_keychain.text(key, &error);
    QMutexLocker lock(&m_mutex);
    if (text || error != ReadError::Unreadable) {
        learn(key, generation, text);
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

void KnownSessionItems::settle()
{
    struct Change {
        QString key;
        std::optional<QString> text;
        quint64 generation;
        std::function<bool()> first;
    };
    QList<Change> changes;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            // An item signed out of waits for the sign-out's deletion, which comes after its
            // device's removal.
            if (!it->confirmed && !it->leaving)
                changes.append(Change{it.key(), it->text, it->generation, it->text ? it->first : nullptr});
        }
    }
    // A deletion is a removal of the item alone (a clear would take the app's other items).
    QList<Change> done;
    for (const Change &change : std::as_const(changes)) {
        if (change.first && !change.first())
            continue;
        const Outcome outcome = change.text ? m_keychain.setText(*change.text, change.key) : m_keychain.remove(change.key);
        if (outcome == Outcome::Done)
            done.append(change);
    }
    QList<std::function<void(bool)>> kept;
    {
        QMutexLocker lock(&m_mutex);
        for (const Change &change : std::as_const(done)) {
            auto current = m_items.find(change.key);
            if (current != m_items.end() && current->generation == change.generation) {
                current->confirmed = true;
                current->owed = false;
                current->first = {};
                if (current->whenKept)
                    kept.append(std::exchange(current->whenKept, {}));
            }
        }
        noteDeletionOwed();
    }
    // A write kept late is heard of as one kept at once is.
    for (const auto &outcome : std::as_const(kept))
        outcome(true);
}

void KnownSessionItems::settleUnconfirmed()
{
    QMutexLocker changes(&m_changes);
    settle();
}

void KnownSessionItems::learn(const QString &key, quint64 generation, std::optional<QString> text)
{
    auto current = m_items.find(key);
    if (current == m_items.end()) {
        m_items.insert(key, Item{std::move(text), true, false, false, 0, {}, {}});
        return;
    }
    if (current->generation != generation || !current->confirmed)
        return;
    current->text = std::move(text);
}

bool KnownSessionItems::write(const QString &key, const QString &text, std::function<void(bool kept)> outcome,
                              std::function<bool()> first, std::optional<quint64> change)
{
    runBeforeChange(change);
    QMutexLocker changes(&m_changes);
    if (change && !SignInGeneration::isLatest(*change)) {
        // A later change of the sign-in (a sign-out) began while this one waited: it decides.
        changes.unlock();
        if (outcome)
            outcome(false);
        return false;
    }
    const bool kept = (!first || first()) && m_keychain.setText(text, key) == Outcome::Done;
    {
        QMutexLocker lock(&m_mutex);
        Item &item = m_items[key];
        item.text = text;
        item.leaving = false;
        item.confirmed = kept;
        // Not kept, the keychain may still hold what a deletion took.
        if (kept)
            item.owed = false;
        item.whenKept = kept ? std::function<void(bool)>() : outcome;
        item.first = kept ? std::function<bool()>() : std::move(first);
        ++item.generation;
        noteDeletionOwed();
    }
    if (outcome)
        outcome(kept);
    return kept;
}

bool KnownSessionItems::clear(std::optional<quint64> change, const std::function<void()> &before)
{
    runBeforeChange(change);
    QMutexLocker changes(&m_changes);
    if (change && !SignInGeneration::isLatest(*change))
        return false;
    bool signOut = false;
    {
        QMutexLocker lock(&m_mutex);
        signOut = m_signingOut;
    }
    if (before)
        before();
    QHash<QString, quint64> generations;
    {
        // Owed until the keychain confirms it, and noted so before it is asked.
        QMutexLocker lock(&m_mutex);
        for (const QString &key : sessionKeys) {
            Item &item = m_items[key];
            item.text.reset();
            item.confirmed = false;
            item.owed = true;
            item.leaving = false;
            item.whenKept = {};
            item.first = {};
            generations.insert(key, ++item.generation);
        }
        m_signingOut = false;
        noteDeletionOwed();
        // Reads answer from here on without waiting behind the keychain's part.
        ++m_deletionsUnderWay;
    }
    changes.unlock();
    // At the app's end the deletion is made here, within the keychain's grace: nothing is on
    // screen to hold, and a global queue's work would find the keychain closed.
    if (signOut && !platform::KeychainSecretStore::endHasBegun()) {
        // The customer's sign-out goes on (its logout page, the screens' change) whatever the
        // keyring does: the process knows the items deleted, and a keyring that does not answer now
        // gets the deletion once it answers again (settleUnconfirmed()).
        platform::GlobalQueue::async(platform::QueuePriority::Utility,
                                     [this, generations] { carryOutDeletion(generations); });
        return true;
    }
    carryOutDeletion(generations);
    return true;
}

void KnownSessionItems::carryOutDeletion(const QHash<QString, quint64> &generations)
{
    {
        QMutexLocker changes(&m_changes);
        bool current = true;
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = generations.cbegin(); it != generations.cend(); ++it)
                current = current && m_items.value(it.key()).generation == it.value();
        }
        if (current) {
            const bool cleared = m_keychain.clear() == Outcome::Done;
            QMutexLocker lock(&m_mutex);
            if (cleared)
                confirmDeletion(generations);
        } else {
            // An item written since (a sign-in) is the keychain's now: a clear would take it, and the
            // session's device with it. Each item's change is made instead, a deletion of that item
            // alone.
            settle();
        }
    }
    QMutexLocker lock(&m_mutex);
    --m_deletionsUnderWay;
    m_deletionEnded.wakeAll();
}

void KnownSessionItems::confirmDeletion(const QHash<QString, quint64> &generations)
{
    for (auto it = generations.cbegin(); it != generations.cend(); ++it) {
        Item &item = m_items[it.key()];
        if (item.generation == it.value()) {
            item.confirmed = true;
            item.owed = false;
        }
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

void KnownSessionItems::signOutBegins(const QMap<QString, int> &removalsOwed)
{
    QMutexLocker lock(&m_mutex);
    m_signingOut = true;
    // Known deleted from here on: nothing of the sign-out (its requests' headers, its steps, the
    // screens it changes) asks a keychain that may not answer. The generation moves, so that a read's
    // late answer does not bring the text back.
    for (const QString &key : sessionKeys) {
        Item &item = m_items[key];
        item.text.reset();
        item.leaving = true;
        ++item.generation;
    }
    StoredPreferences(m_defaults).setSignOutNotes(owedItems(), removalsOwed);
    // On disk before the sign-out's first request, and after a power loss too.
    m_defaults.synchronize(platform::UserDefaults::Sync::Durable);
}

QStringList KnownSessionItems::owedItems() const
{
    // Item by item: a write the keychain kept settles its own item's deletion, never another's.
    QStringList owed;
    for (const QString &key : sessionKeys) {
        const auto item = m_items.constFind(key);
        if (m_signingOut || (item != m_items.cend() && item->owed))
            owed.append(key);
    }
    return owed;
}

void KnownSessionItems::noteDeletionOwed()
{
    QStringList owed = owedItems();
    const QStringList everyItem(std::cbegin(sessionKeys), std::cend(sessionKeys));
    StoredPreferences preferences(m_defaults);
    QStringList noted = preferences.sessionItemsDeletionOwed(everyItem);
    noted.sort();
    owed.sort();
    if (noted == owed)
        return;
    preferences.setSessionItemsDeletionOwed(owed);
    // On disk at once: the process may not reach its end in order (a kill, a crash, a keychain
    // that holds the end).
    m_defaults.synchronize();
}

} // namespace svk
