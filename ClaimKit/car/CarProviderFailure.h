#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

namespace ck {

// The car flow's provider and command failures, from their reason texts.
inline EmbedableContentProviderError contentFailure(const char *reason)
{
    return EmbedableContentProviderError::failedToProvideContent(QString::fromUtf8(reason));
}

inline ActionCommandProviderError commandFailure(const char *reason)
{
    return ActionCommandProviderError::failedToExecuteCommand(QString::fromUtf8(reason));
}

} // namespace ck
