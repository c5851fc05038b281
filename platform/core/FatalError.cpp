/*
 * Writes the text to stderr and aborts, so no destructors or exit handlers run.
 */
#include "platform/core/FatalError.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void fatalError(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fprintf(stderr, "Fatal error: %s\n", utf8.constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace platform
