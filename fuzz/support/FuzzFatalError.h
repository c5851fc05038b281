#pragma once

// The fuzz targets link their own platform::fatalError (FuzzFatalError.cpp), which throws this
// instead of ending the process, so that a target can tell a parser's deliberate refusal (a broken
// chat script bundled with the app ends the program by design) from a crash.
struct FuzzFatalError {};

// Runs `parse`; a fatal error from it aborts unless `allowed` (input the app only ever reads from
// its own bundle), in which case it counts as a refusal.
template <typename Parse>
void runParser(bool allowed, Parse &&parse);

#include <cstdio>
#include <cstdlib>

template <typename Parse>
void runParser(bool allowed, Parse &&parse)
{
    try {
        parse();
    } catch (const FuzzFatalError &) {
        if (!allowed) {
            std::fprintf(stderr, "a parser of outside input ended the program\n");
            std::abort();
        }
    }
}
