#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"

namespace ck {

// The damaged-car photo step has no commands: its screens write what it collects.
class OCCDamagedCarCommandProviderStore final : public ActionCommandProviderStore {
public:
    ActionCommandProviderPtr actionCommandProvider(const QString &) const override { return nullptr; }
};

} // namespace ck
