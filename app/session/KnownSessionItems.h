#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <optional>

namespace platform {
class SecretStore;
class UserDefaults;
} // namespace platform

namespace svk {

// What this process knows of the session's keychain items ("token", "csrf-token"), beside the
// keychain: the text it last wrote or read of each, and whether the keychain has confirmed it.
//
// A keychain that answers is the truth: every read goes to it, as if nothing were kept here. Where
// it cannot keep or hand out an item (no keyring, a locked or stopped one), the process goes on with
// what it knows of its own session: a read the keychain cannot answer gives the text known, a write
// it did not keep is read back from here, and a deletion it did not carry out (a sign-out) holds:
// the items read as none.
//
// One rule holds the keychain to what the process knows: an item whose last change (a write, a
// deletion) the keychain has not confirmed is changed again, to what the process knows, at each read
// of it, until the keychain confirms it. Every keychain change of the items is made under one lock,
// so none of them takes the place of a later one. An item whose deletion is not confirmed is owed:
// the keychain may still hold the text the deletion took, and a write that the keychain did not keep
// does not settle that, only a removal or a write it confirms. A deletion is noted owed in the user
// defaults, item by item, before the keychain is asked, and so is a sign-out as it begins
// (signOutBegins()), so a process that ends before the keychain confirmed it leaves the next process
// to carry out the deletions still owed, before anything there reads the items.
//
// Nothing of a sign-out waits for the keychain: from its beginning the items read as none without
// asking it (the requests' headers, the sign-out's steps, the screens), and its deletion (clear())
// is noted at once and carried out on a global queue, once the keyring answers again if it does not
// now (a stopped daemon, an unlock prompt nobody answers): the keychain's return makes every change
// it has not confirmed (settleUnconfirmed()), in the same process.
//
// Any thread.
class KnownSessionItems {
public:
    // What a read found out.
    enum class State {
        Present, // the item's text
        Absent,  // there is none: the keychain says so, or the process deleted it
        NotKnown // the keychain cannot be read, and the process knows nothing of the item
    };

    // The app's: its keychain (KeychainManager) and the standard user defaults.
    static KnownSessionItems &shared();
    // The session's items in `keychain`, their owed deletion noted in `defaults`; both outlive this.
    KnownSessionItems(platform::SecretStore &keychain, platform::UserDefaults &defaults);
    // Waits for a sign-out's deletion still under way on a global queue.
    ~KnownSessionItems();

    // Reads the item, as said above; `state`, when given, says what came of it.
    std::optional<QString> read(const QString &key, State *state = nullptr);
    // Writes the item; true when the keychain keeps it. `outcome`, when given, hears whether the
    // keychain kept it, and, when it did not, hears so once it does (the write made again at a read
    // or at the keychain's return), unless the item has changed since. It is called with the lock of
    // the items' changes held (no change of them may be made from it), before any later change.
    // `first`, when given, is a keychain change that must be kept before this one (the session's
    // device before its token), made just before it, each time it is made: it says whether the
    // keychain kept it, and while it does not, the item is not written (the process keeps it, as
    // one the keychain did not keep). It runs under the same lock, with the same limits.
    // `change`, when given, is the change of the sign-in this write carries out
    // (SignInGeneration::beginChange()): it is made only while no later change has begun, looked at
    // under that lock, so it never undoes a later one; else nothing is written (`outcome` hears
    // false).
    bool write(const QString &key, const QString &text, std::function<void(bool kept)> outcome = {},
               std::function<bool()> first = {}, std::optional<quint64> change = std::nullopt);
    // Deletes every keychain item of the app (a sign-out, an ended session). `change`, when given,
    // as for write(): false, and nothing done, when a later change has begun; `before` then runs
    // first, under the same lock, so that what it notes (the sign-out's notes) and the deletion are
    // one step that no write of a later change comes between. The keychain's part follows, under
    // that lock again, while the items read as none without waiting for it. The customer's sign-out
    // (begun with signOutBegins() before this call) does not wait for it either: this returns once
    // the items are noted deleted and owed, and the keychain's part goes on a global queue. Any other
    // returns once the keychain has answered.
    bool clear(std::optional<quint64> change = std::nullopt, const std::function<void()> &before = {});
    // What the process knows of the item, without asking the keychain.
    State known(const QString &key) const;
    // A sign-out has begun: until its clear(), the deletion is noted owed, so that a process that
    // ends before the sign-out has reached the keychain leaves the next one signed out, and the items
    // read as none (unless written since), without asking the keychain. The note
    // goes to disk, durably, in one write with `removalsOwed`, every device removal owed from now
    // on (DeviceRegistrations::signOutBegins(), which calls this): no file holds one without the
    // other.
    void signOutBegins(const QMap<QString, int> &removalsOwed);
    // Makes every change the keychain has not confirmed again: the keychain can be reached again.
    void settleUnconfirmed();

    // Tests: `hook` runs in write() and clear() for a change of the sign-in (`change` given), on the
    // caller's thread, after the change has begun and before the lock of the items' changes is taken
    // (where the change may wait for an earlier one): a test begins a later change there. None:
    // nothing runs.
    static void setBeforeChangeForTesting(std::function<void()> hook);

private:
    struct Item {
        std::optional<QString> text; // none: deleted
        bool confirmed = true;       // the keychain holds `text` (or, deleted, none)
        bool owed = false;           // deleted since the keychain last confirmed a change: it may
                                     // still hold the text the deletion took
        bool leaving = false;        // a sign-out has begun since its last write: read as none, its
                                     // deletion left to the sign-out's clear()
        quint64 generation = 0;      // counts the changes, so that a read's late answer does not
                                     // undo them
        std::function<void(bool)> whenKept; // a write's outcome, to hear when the keychain keeps it
        std::function<bool()> first;        // what a write of it must have kept first
    };

    // Under m_changes: makes every change the keychain has not confirmed again.
    void settle();
    // The keychain's part of clear(), which marked the items at `generations` (on a global queue
    // for the customer's sign-out): made under m_changes, as a clear while no later change of the
    // items has come, else as each item's change.
    void carryOutDeletion(const QHash<QString, quint64> &generations);
    // Under m_mutex: the items the keychain has cleared, unless changed since `generations`.
    void confirmDeletion(const QHash<QString, quint64> &generations);
    // Under m_mutex: a read's answer, unless a change came meanwhile.
    void learn(const QString &key, quint64 generation, std::optional<QString> text);
    // Under m_mutex: notes in the user defaults which items' deletion is owed.
    void noteDeletionOwed();
    // Under m_mutex: the items whose deletion is owed.
    QStringList owedItems() const;

    platform::SecretStore &m_keychain;
    platform::UserDefaults &m_defaults;
    // Held across every keychain change of the items (taken before m_mutex, never under it).
    QMutex m_changes;
    mutable QMutex m_mutex;
    QHash<QString, Item> m_items; // under m_mutex
    bool m_signingOut = false;    // under m_mutex
    int m_deletionsUnderWay = 0;  // under m_mutex: clear()s whose carryOutDeletion() has not ended
    QWaitCondition m_deletionEnded;
};

} // namespace svk
