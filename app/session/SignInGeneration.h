#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace svk {

// The sign-in state as work that outlives it (a deck fetch) notes it when it begins: whether a
// session token is stored, and which sign-in or sign-out that is.
struct SignInState {
    quint64 generation = 0;
    bool loggedIn = false;
};

// Counts the changes of the sign-in state. A change moves the count as it begins, before anything
// of it is carried out (the keychain's write of the device and the token, the deletion, the
// logout's clean-up), so that nothing decided for the state before can begin or keep anything once
// a change is under way. While a change is being carried out (ChangeUnderWay: the keychain's write
// of the token, the deletion) the count says so, and a state noted then is never current, neither
// during the change nor after it: the token it read may be the one the change is about to replace.
// The count is one atomic: deciding is a read or a compare-and-swap, and nothing here is held
// across a keychain, disk or network call, so no thread waits on another's work for it. Work begun
// in one sign-in state may stay in flight while the customer signs out or in; what it keeps of the
// customer (stored, on disk, in memory) it keeps through keepWithin(), which takes it back when a
// change began meanwhile.
//
// Any thread.
class SignInGeneration {
public:
    // The present state. The generation is read before the token, so that a change between the two
    // reads leaves the state noted already past, never a new generation with the old token; one
    // noted while a change is being carried out is never current.
    static SignInState current();
    // The present state's generation alone, without reading the token (no keychain call): what
    // isCurrent() compares, for whoever only needs to know later whether the state has changed.
    static quint64 generation();
    // A change of the sign-in state begins (a sign-in's registration begins or fails, a token is
    // about to be stored or deleted, a session ended outside the process was found): the count
    // moves at once. Returns the change's generation, which isLatest() tells apart from any change
    // begun after it.
    static quint64 beginChange();
    // The same for a change decided for `state` (a deck's forced logout): it begins only while
    // `state` is the present one, in one step with that check. None when another change has begun
    // since, or `state` was noted while one was being carried out: the decision is void, and
    // nothing of it may be carried out.
    static std::optional<quint64> beginChangeFrom(const SignInState &state);
    // Whether `change` is the last change begun: what it is about to carry out is still its to do.
    // A change being carried out, or one that ended, does not make an earlier one stale; only a
    // change begun after it does.
    static bool isLatest(quint64 change);
    // Whether `state` is the present one (it may change right after: what must not outlive a
    // change goes through keepWithin()).
    static bool isCurrent(const SignInState &state);
    // Keeps what work begun in `state` brings of the customer only within that sign-in: `keep` runs
    // when `state` is the present one, and when a change has begun by the time it returns,
    // `takeBack` undoes it (the change's clean-up may have come before the keep). True when it was
    // kept and is still the present state's. Neither runs under a lock.
    static bool keepWithin(const SignInState &state, const std::function<void()> &keep, const std::function<void()> &takeBack);

    // A change begun (beginChange(), beginChangeFrom()) is being carried out for as long as this
    // lives: made just before the keychain is asked, gone once it has answered (TokenStore).
    class ChangeUnderWay {
    public:
        ChangeUnderWay();
        ~ChangeUnderWay();
        ChangeUnderWay(const ChangeUnderWay &) = delete;
        ChangeUnderWay &operator=(const ChangeUnderWay &) = delete;
    };
};

} // namespace svk
