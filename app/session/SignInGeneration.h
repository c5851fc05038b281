#pragma once

#include <QtGlobal>

#include <functional>

namespace svk {

// The sign-in state as work that outlives it (a deck fetch) notes it when it begins: whether a
// session token is stored, and which sign-in or sign-out that is.
struct SignInState {
    quint64 generation = 0;
    bool loggedIn = false;
};

// Counts the changes of the sign-in state: every time the session token is stored or deleted, and
// when the process finds a session ended outside it. Work begun in one sign-in state may stay
// in flight while the customer signs out or in; what it keeps of the customer (stored, on disk, in
// memory) it keeps only while its state is still the present one, checked by whileCurrent(), so
// that no answer begun before a sign-out brings the customer back after it.
//
// Any thread.
class SignInGeneration {
public:
    // The present state. The generation is read before the token, so that a change between the two
    // reads leaves the state noted already past, never a new generation with the old token.
    static SignInState current();
    // The sign-in state has changed: called once the token's change is made.
    static void advance();
    // Whether `state` is the present one (it may change right after: what must not outlive a
    // change goes through whileCurrent()).
    static bool isCurrent(const SignInState &state);
    // Runs `work` and returns true when `state` is still the present one; false, without running
    // it, otherwise. A change waits until `work` has returned, so whatever a sign-out clears up
    // after its change comes after `work`. `work` must not wait for another thread.
    static bool whileCurrent(const SignInState &state, const std::function<void()> &work);
};

} // namespace svk
