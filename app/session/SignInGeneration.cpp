#include "app/session/SignInGeneration.h"

#include "app/session/TokenStore.h"

#include <atomic>

namespace svk {

namespace {
// One word, so that a state is read, and a change decided for it begins, in one step:
// - bits 32-63: the changes begun (isLatest() looks at these alone);
// - bits 16-31: the changes carried out that have ended, so that a state noted before one was
//   carried out is not current after it;
// - bits 0-15: the changes being carried out now: a state noted with any is never current.
// Each part wraps around within its bits.
constexpr int kBegunShift = 32;
constexpr quint64 kBegunOne = quint64(1) << kBegunShift;
constexpr int kEndedShift = 16;
constexpr quint64 kEndedMask = quint64(0xFFFF) << kEndedShift;
constexpr quint64 kUnderWayMask = 0xFFFF;

std::atomic<quint64> count{0};

quint64 begun(quint64 word)
{
    return word >> kBegunShift;
}
} // namespace

SignInState SignInGeneration::current()
{
    const quint64 noted = count.load();
    return SignInState{noted, TokenStore::getToken().has_value()};
}

quint64 SignInGeneration::generation()
{
    return count.load();
}

quint64 SignInGeneration::beginChange()
{
    return count.fetch_add(kBegunOne) + kBegunOne;
}

std::optional<quint64> SignInGeneration::beginChangeFrom(const SignInState &state)
{
    if (state.generation & kUnderWayMask)
        return std::nullopt;
    quint64 expected = state.generation;
    if (!count.compare_exchange_strong(expected, expected + kBegunOne))
        return std::nullopt;
    return expected + kBegunOne;
}

bool SignInGeneration::isLatest(quint64 change)
{
    return begun(count.load()) == begun(change);
}

bool SignInGeneration::isCurrent(const SignInState &state)
{
    return !(state.generation & kUnderWayMask) && count.load() == state.generation;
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

SignInGeneration::ChangeUnderWay::ChangeUnderWay()
{
    count.fetch_add(1);
}

SignInGeneration::ChangeUnderWay::~ChangeUnderWay()
{
    // One fewer under way, one more ended, in one step; the ended part wraps within its bits.
    quint64 word = count.load();
    quint64 next = 0;
    do {
        const quint64 ended = ((word & kEndedMask) + (quint64(1) << kEndedShift)) & kEndedMask;
        const quint64 underWay = (word & kUnderWayMask) - 1;
        next = (word & ~(kEndedMask | kUnderWayMask)) | ended | underWay;
    } while (!count.compare_exchange_weak(word, next));
}

} // namespace svk
