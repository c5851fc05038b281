#include "platform/net/AnswerLimits.h"

#include "platform/net/UrlSession.h"

#include <BuildSettings.h>

#include <QByteArray>

#include <array>
#include <mutex>

namespace platform {

namespace {

double number(const char *setting)
{
    bool ok = false;
    const double value = QByteArray(setting).trimmed().toDouble(&ok);
    return ok && value > 0 ? value : 0;
}

constexpr std::size_t kKinds = 4;

std::mutex &overridesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::array<std::optional<AnswerLimits>, kKinds> &overrides()
{
    static std::array<std::optional<AnswerLimits>, kKinds> limits;
    return limits;
}

// The largest tile is the decoder's limit too.
constexpr qint64 kTileBytes = 1024 * 1024;

AnswerLimits builtIn(AnswerLimits::Kind kind)
{
    namespace settings = svk::settings;
    AnswerLimits limits;
    limits.minimumSpeed = number(settings::MINIMUM_ANSWER_SPEED_BYTES);
    limits.minimumSpeedWindow = number(settings::MINIMUM_ANSWER_SPEED_WINDOW_SECONDS);
    switch (kind) {
    case AnswerLimits::Kind::Json:
        limits.deadline = number(settings::JSON_ANSWER_DEADLINE_SECONDS);
        limits.maximumBytes = qint64(number(settings::JSON_ANSWER_LIMIT_BYTES));
        break;
    case AnswerLimits::Kind::Upload:
        limits.deadline = number(settings::UPLOAD_ANSWER_DEADLINE_SECONDS);
        limits.maximumBytes = qint64(number(settings::JSON_ANSWER_LIMIT_BYTES));
        break;
    case AnswerLimits::Kind::Page:
        // Pages keep the shared session's own deadline (the app sets it at launch).
        limits.maximumBytes = qint64(number(settings::PAGE_ANSWER_LIMIT_BYTES));
        break;
    case AnswerLimits::Kind::Tile:
        limits.deadline = number(settings::TILE_ANSWER_DEADLINE_SECONDS);
        limits.minimumSpeed = number(settings::TILE_MINIMUM_SPEED_BYTES);
        limits.minimumSpeedWindow = number(settings::TILE_MINIMUM_SPEED_WINDOW_SECONDS);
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
    }
    return builtIn(kind);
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
