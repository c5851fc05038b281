#include "app/session/SignInGeneration.h"

#include "app/session/TokenStore.h"

#include <atomic>

namespace svk {

namespace {
std::atomic<quint64> generation{0};
} // namespace

SignInState SignInGeneration::current()
{
    const quint64 noted = generation.load();
    return SignInState{noted, TokenStore::getToken().has_value()};
}

quint64 SignInGeneration::beginChange()
{
    return ++generation;
}

std::optional<quint64> SignInGeneration::beginChangeFrom(const SignInState &state)
{
    quint64 expected = state.generation;
    if (!generation.compare_exchange_strong(expected, expected + 1))
        return std::nullopt;
    return expected + 1;
}

bool SignInGeneration::isLatest(quint64 change)
{
    return generation.load() == change;
}

bool SignInGeneration::isCurrent(const SignInState &state)
{
    return generation.load() == state.generation;
}

bool SignInGeneration::keepWithin(const SignInState &state, const std::function<void()> &keep,
                                  const std::function<void()> &takeBack)
{
    if (!isCurrent(state))
        return false;
    keep();
    if (isCurrent(state))
        return true;
    // A change began while it was kept: its clean-up may already have run, so what was kept goes
    // now.
    if (takeBack)
        takeBack();
    return false;
}

} // namespace svk
