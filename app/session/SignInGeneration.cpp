#include "app/session/SignInGeneration.h"

#include "app/session/TokenStore.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <atomic>

namespace svk {

namespace {
std::atomic<quint64> generation{0};
// Held by whileCurrent()'s work and by a change; recursive, so that work that changes the sign-in
// state itself (a notification it posts) goes on.
QRecursiveMutex changes;
} // namespace

SignInState SignInGeneration::current()
{
    const quint64 noted = generation.load();
    return SignInState{noted, TokenStore::getToken().has_value()};
}

void SignInGeneration::advance()
{
    QMutexLocker lock(&changes);
    ++generation;
}

bool SignInGeneration::isCurrent(const SignInState &state)
{
    return generation.load() == state.generation;
}

bool SignInGeneration::whileCurrent(const SignInState &state, const std::function<void()> &work)
{
    QMutexLocker lock(&changes);
    if (generation.load() != state.generation)
        return false;
    work();
    return true;
}

} // namespace svk
