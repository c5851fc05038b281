#pragma once

// The request side of the loopback bridge: what it reads of a request the web engine sent. Any
// local process can open a connection to the bridge, so all of it is outside input.

#include "platform/web/BridgeForwarder.h"

#include <httplib.h>

#include <optional>
#include <string>

namespace platform::web {

// The host a Host field names: lower case, without blanks around it or a port after it (an IPv6
// literal in brackets is kept whole).
QByteArray hostOf(const std::string &hostField);

// The request for the forwarder: https://<host of its Host field><its target>, its end-to-end
// fields in the order the library keeps them, its body. None when its target is no path or the
// address it makes is no address.
std::optional<BridgeRequest> toBridgeRequest(const httplib::Request &request);

} // namespace platform::web
