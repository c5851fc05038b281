#include "platform/net/EncodedUrl.h"

#include <array>
#include <cstddef>
#include <utility>

namespace platform::netdetail {

QByteArray encodedUrl(const QUrl &url)
{
    struct Recent {
        std::array<std::pair<QUrl, QByteArray>, 4> entries;
        std::size_t next = 0;
    };
    // Local-file URLs compare equal across spellings that encode differently ("file:/a" and
    // "file:///a"); they are rare here and encoded each time.
    if (url.isLocalFile())
        return url.toEncoded();
    thread_local Recent recent;
    for (const auto &[known, encoded] : recent.entries) {
        if (!encoded.isEmpty() && known == url)
            return encoded;
    }
    QByteArray encoded = url.toEncoded();
    recent.entries[recent.next] = {url, encoded};
    recent.next = (recent.next + 1) % recent.entries.size();
    return encoded;
}

} // namespace platform::netdetail
