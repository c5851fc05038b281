#pragma once

// Internal to platform/net: the fully encoded form of a URL, as libcurl and the cache keys need it.

#include <QByteArray>
#include <QUrl>

namespace platform::netdetail {

// Same as url.toEncoded(). Encoding converts the host to its ACE form, which costs microseconds,
// and one load encodes the same address several times (cache look-up, transfer, cache store), so
// each thread remembers the last few it encoded.
QByteArray encodedUrl(const QUrl &url);

} // namespace platform::netdetail
