#pragma once

#include <platform/keychain/SecretStore.h>

namespace svk {

// The app's one keychain: the items "token", "csrf-token" and "devid" under the application's name.
// Nothing is cached here; the session's two items are read through KnownSessionItems, which goes on
// with what the process knows of them where the keychain cannot keep or hand them out. The first
// write that the keychain refuses (no keyring, or a locked one) says once in the log that the
// session is not kept across starts.
class KeychainManager {
public:
    static platform::SecretStore &sharedManager();

    // Gets the keychain ready for the launch's first read of the session token, while the caller
    // goes on (the web engine's start is the time for it). Needs the application object.
    static void prepare();
};

} // namespace svk
