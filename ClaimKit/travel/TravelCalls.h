#pragma once

#include <QUrl>

namespace ck {

// Telephone and settings addresses are opened by the host app; without a host, or with an
// address that is not valid, nothing happens.
namespace travelcalls {
void openThroughHost(const QUrl &url);
} // namespace travelcalls

} // namespace ck
