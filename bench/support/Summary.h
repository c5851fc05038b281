#pragma once

// One figure of a benchmark run against its goal, printed as a line that scripts/bench gathers
// into the run's summary table:
//
//   summary|<path>|<figure>|<goal>|<verdict>
//
// The verdict is "met", "MISSED" or "-" (no goal). Each program also states once how its own code
// was compiled, so that the table shows whether the figures come from an optimised build.
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

namespace svkbench {

inline std::string format(const char *pattern, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

// "Release" when the benchmark's own code has assertions compiled out (NDEBUG), as scripts/bench
// builds it; "Debug" otherwise.
inline const char *buildType()
{
#ifdef NDEBUG
    return "Release";
#else
    return "Debug";
#endif
}

inline void summary(const std::string &path, const std::string &figure, const std::string &goal = "-",
                    std::optional<bool> met = std::nullopt)
{
    std::printf("summary|%s|%s|%s|%s\n", path.c_str(), figure.c_str(), goal.c_str(), !met ? "-" : *met ? "met" : "MISSED");
    std::fflush(stdout);
}

// The line that names the program and its build, once per program.
inline void summaryBuild(const char *program)
{
    std::printf("summary-build|%s|%s\n", program, buildType());
    std::fflush(stdout);
}

} // namespace svkbench
