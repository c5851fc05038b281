#pragma once

#include <QString>

#include <map>
#include <optional>

namespace platform {
class UserDefaults;
}

namespace svk {

// A sign-out's clearing of the card pages' storage that found no card page loaded to make it in.
// The storage is the origin's and outlives every view, so the next card page would read the
// customer who left. While the clearing is owed, every page of the web engine's profile empties the
// storage, but the install identifier, as its document is created, before any script of its own
// runs (a script of the app's world in the profile, ProfileScripts). It is owed until a card page
// has loaded, and noted in the user defaults meanwhile, so that a start after a close owes it again
// before its first card page. Owned by the page data bridge, on the main thread.
class PageStorageClearing {
public:
    // The note's key in the user defaults; its value is the install identifier to keep.
    static const QString NOTE_KEY;

    explicit PageStorageClearing(platform::UserDefaults &defaults);

    // Owes the clearing, keeping `identifier`: noted on disk before this returns, and made by every
    // page whose document is created from now on.
    void owe(const QString &identifier);
    // A start: a clearing noted and not made when the process ended is owed again.
    void resume();
    bool isOwed() const { return m_owed.has_value(); }

    // The script for a card page that has just loaded, run in its app world before the bridge
    // writes anything into it; empty when there is nothing to do. While the clearing is owed, a
    // page loaded without it (its document came before) is emptied now. A page that made the
    // clearing at its load, when another page had already settled it, may have emptied what the
    // bridge wrote since: that is written again.
    QString loadedPageScript() const;
    // A card page has loaded and run loadedPageScript: the clearing is made. Pages made from now on
    // go without it, and the note goes.
    void settle();
    // The bridge wrote `script` (the item `item`) into a card page: kept, the last one of each item,
    // to be written again as above, until the clearing ends.
    void written(int item, const QString &script);
    // Another clearing is made in a loaded page: this one is made too, and what was written since
    // is the customer's who left, never to be written again.
    void end();
    // Forgets the clearing in this process (the profile's script and what was written since); a
    // note on disk stays, as at a close.
    void forget();

private:
    void removeScript();

    platform::UserDefaults &m_defaults;
    std::optional<QString> m_owed; // the identifier to keep
    // Marks the pages that made this clearing at their load (in their app world); 0 when none is
    // under way in this process.
    quint64 m_generation = 0;
    quint64 m_lastGeneration = 0;
    std::map<int, QString> m_writtenSince;
    bool m_scriptAdded = false;
};

} // namespace svk
