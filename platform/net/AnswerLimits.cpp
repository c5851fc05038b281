#include "platform/net/AnswerLimits.h"

#include "platform/net/UrlSession.h"

#include <array>
#include <mutex>

namespace platform {

namespace {

constexpr std::size_t kKinds = 4;

std::mutex &overridesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// What the app configured, by kind.
std::array<std::optional<AnswerLimits>, kKinds> &configured()
{
    static std::array<std::optional<AnswerLimits>, kKinds> limits;
    return limits;
}

// What a test set, by kind; it goes before the app's.
std::array<std::optional<AnswerLimits>, kKinds> &overrides()
{
    static std::array<std::optional<AnswerLimits>, kKinds> limits;
    return limits;
}

// The largest tile is the decoder's limit too.
constexpr qint64 kTileBytes = 1024 * 1024;

// The limits of a kind before the app configures it: a phone on a slow line (EDGE, a weak 3G cell)
// moves a few kilobytes a second, and a stalled or endless answer must end in an error.
AnswerLimits builtIn(AnswerLimits::Kind kind)
{
    AnswerLimits limits;
    limits.minimumSpeed = 64;
    limits.minimumSpeedWindow = 30;
    switch (kind) {
    case AnswerLimits::Kind::Json:
        limits.deadline = 120;
        limits.maximumBytes = 4 * 1024 * 1024;
        break;
    case AnswerLimits::Kind::Upload:
        limits.deadline = 300;
        limits.maximumBytes = 4 * 1024 * 1024;
        break;
    case AnswerLimits::Kind::Page:
        // Pages keep the shared session's own deadline (the app sets it at launch).
        limits.maximumBytes = 32 * 1024 * 1024;
        break;
    case AnswerLimits::Kind::Tile:
        limits.deadline = 20;
        limits.minimumSpeed = 512;
        limits.minimumSpeedWindow = 5;
        limits.maximumBytes = kTileBytes;
        break;
    }
    return limits;
}

} // namespace

AnswerLimits AnswerLimits::forKind(Kind kind)
{
    {
        std::lock_guard lock(overridesMutex());
        if (const auto &given = overrides()[std::size_t(kind)])
            return *given;
        if (const auto &given = configured()[std::size_t(kind)])
            return *given;
    }
    return builtIn(kind);
}

void AnswerLimits::configure(Kind kind, const AnswerLimits &limits)
{
    std::lock_guard lock(overridesMutex());
    configured()[std::size_t(kind)] = limits;
}

void AnswerLimits::applyTo(UrlSessionConfiguration &configuration) const
{
    if (deadline > 0)
        configuration.timeoutIntervalForResource = deadline;
    configuration.minimumSpeed = minimumSpeed;
    configuration.minimumSpeedWindow = minimumSpeedWindow;
    configuration.maximumResponseBytes = maximumBytes;
}

void AnswerLimits::setForTesting(Kind kind, std::optional<AnswerLimits> limits)
{
    std::lock_guard lock(overridesMutex());
    overrides()[std::size_t(kind)] = limits;
}

} // namespace platform
