#pragma once

#include <QString>

#include <functional>

namespace platform {

// What the Secret Service on the session bus says of an item that the keychain library did not
// find. For an item in a locked collection the library asks the service to unlock it, and when
// nobody answers the prompt (or none can be shown) it answers as for an item that is not there: an
// item the keychain cannot read then looks absent.
class SecretServiceLocks {
public:
    // Calls `answer` once, on the calling thread (whose event loop delivers the replies), with true
    // when the item `key` of `service` cannot be told absent: the service holds one in a locked
    // collection, the collection that new items go to is locked, or the service did not answer.
    // False when the item is absent from an open collection, and when no Secret Service is on the
    // bus (the keychain is then another, whose answer stands).
    static void mayHoldItem(const QString &service, const QString &key, std::function<void(bool)> answer);
};

} // namespace platform
