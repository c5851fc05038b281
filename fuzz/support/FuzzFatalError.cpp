#include "FuzzFatalError.h"

#include "platform/core/FatalError.h"

#include <cstdio>

namespace platform {

// Replaces the platform's definition (the static library's object is then never linked in).
void fatalError(const QString &text)
{
    std::fprintf(stderr, "fatal error (caught by the fuzz target): %s\n", text.toUtf8().constData());
    throw FuzzFatalError{};
}

} // namespace platform
