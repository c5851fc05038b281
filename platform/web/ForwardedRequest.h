#pragma once

// The request side of the loopback bridge: what it reads of a request the web engine sent. Any
// local process can open a connection to the bridge, so all of it is outside input.

#include "platform/web/BridgeForwarder.h"

#include <httplib.h>

#include <optional>
#include <string>

namespace platform::web {

// The host a Host field names: trimmed, in lower case, and cut at its last colon (the port) unless
// it holds a bracket (an IPv6 literal is kept whole). The caller compares it with its own hosts.
QByteArray hostOf(const std::string &hostField);

// The request for the forwarder: https://<host of its Host field><its target>, its end-to-end
// fields in the order the library keeps them, its body. None when its target is no path or the
// address it makes is no address.
std::optional<BridgeRequest> toBridgeRequest(const httplib::Request &request);

} // namespace platform::web
