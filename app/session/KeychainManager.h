#pragma once

#include <platform/keychain/SecretStore.h>

namespace svk {

// The app's one keychain: the items "token", "csrf-token" and "devid" under the application's name.
// Nothing is cached in memory; every read goes to the keychain.
class KeychainManager {
public:
    static platform::SecretStore &sharedManager();
};

} // namespace svk
