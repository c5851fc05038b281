#pragma once

#include <cstdlib>
#include <memory>

namespace platform {

// A reply of the X server, freed as the server's library asks (free()) when it goes.
struct FreeXReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using XReply = std::unique_ptr<Reply, FreeXReply>;

} // namespace platform
