#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace svk {

// What this process knows of the session's keychain items ("token", "csrf-token"), beside the
// keychain: the text it last wrote or read of each, and whether the keychain holds that.
//
// A keychain that answers is the truth: every read goes to it, as if nothing were kept here. Where
// it cannot keep or hand out an item (no keyring, a locked or stopped one), the process goes on with
// what it knows of its own session: a read the keychain cannot answer gives the text known, a
// write it did not keep is read back from here, and a deletion it did not carry out (a sign-out)
// holds: the items read as none, the deletion is tried again at each read, and, as it is noted in
// the user defaults, in the next process too, before anything there reads them.
//
// Any thread; the keychain is called without the lock held.
class KnownSessionItems {
public:
    // What a read found out.
    enum class State {
        Present, // the item's text
        Absent,  // there is none: the keychain says so, or the process deleted it
        NotKnown // the keychain cannot be read, and the process knows nothing of the item
    };

    static KnownSessionItems &shared();

    // Reads the item, as said above; `state`, when given, says what came of it.
    std::optional<QString> read(const QString &key, State *state = nullptr);
    // Writes the item; true when the keychain keeps it.
    bool write(const QString &key, const QString &text);
    // Deletes every keychain item of the app (a sign-out, an ended session).
    void clear();
    // What the process knows of the item, without asking the keychain.
    State known(const QString &key) const;

private:
    struct Item {
        std::optional<QString> text; // none: deleted
        bool kept = true;            // the keychain holds `text` (or, deleted, holds none)
        quint64 generation = 0;      // counts the writes and deletions, so a read's late answer does
                                     // not undo them
    };

    KnownSessionItems();
    // Under m_mutex: a read's answer, unless a write or deletion came meanwhile.
    void learn(const QString &key, quint64 generation, std::optional<QString> text);
    // Notes in the user defaults whether a deletion is still owed (under m_mutex).
    void noteDeletionOwed();

    mutable QMutex m_mutex;
    QHash<QString, Item> m_items;
};

} // namespace svk
