#pragma once

#include <QString>

namespace platform {

// Ends the process after logging the text: a broken precondition the program cannot recover from.
[[noreturn]] void fatalError(const QString &text);

} // namespace platform
