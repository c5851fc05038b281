#pragma once

#include <QtGlobal>

#include <optional>

namespace platform {

struct UrlSessionConfiguration;

// How long an answer may take and how large it may be, by what is asked for. Each kind has limits
// of its own until the app hands over its settings at start; tests shorten them.
struct AnswerLimits {
    enum class Kind {
        Json,   // the back end's JSON and XML answers
        Upload, // photo uploads: the same answers after a body of megabytes
        Page,   // web pages, their images and other resources (the shared session, web views)
        Tile,   // map tiles
    };

    // Seconds the whole request may take, answer included (the resource time-out).
    double deadline = 0;
    // Bytes a second, on average over each window of minimumSpeedWindow seconds, once the answer
    // has begun; 0: no check.
    double minimumSpeed = 0;
    double minimumSpeedWindow = 0;
    // The largest body taken; 0: no limit.
    qint64 maximumBytes = 0;

    // The limits in force for this kind.
    static AnswerLimits forKind(Kind kind);
    // The app's limits for a kind, from its settings; sessions take them when they are made.
    static void configure(Kind kind, const AnswerLimits &limits);
    // Sets the deadline, speed and size of a session's configuration; a deadline of 0 keeps the
    // configuration's own.
    void applyTo(UrlSessionConfiguration &configuration) const;

    // For tests: other limits for a kind until reset with none. Sessions take them when they are
    // made.
    static void setForTesting(Kind kind, std::optional<AnswerLimits> limits);
};

} // namespace platform
