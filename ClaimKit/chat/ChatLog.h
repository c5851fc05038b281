#pragma once

#include <QString>

namespace ck::chatlog {

// The chat engine's log lines, at the framework logger's levels, with their call site.
void debug(const QString &message, const char *file, const char *function, int line);
void error(const QString &message, const char *file, const char *function, int line);

} // namespace ck::chatlog

#define CK_CHAT_DEBUG(message) ::ck::chatlog::debug((message), __FILE__, __func__, __LINE__)
#define CK_CHAT_ERROR(message) ::ck::chatlog::error((message), __FILE__, __func__, __LINE__)
