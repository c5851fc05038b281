#pragma once

#include <QString>

#include <mutex>

namespace platform {
class UserDefaults;
}

namespace svk {

// The install identifier: six random letters and digits made on first use and kept in the user
// defaults under "uniqueIdentifier". The card pages and every usage event carry it as "wa_uid".
class UniqueIdentifier {
public:
    static UniqueIdentifier &sharedInstance();

    // A store other than the standard user defaults (tests).
    explicit UniqueIdentifier(platform::UserDefaults &defaults);

    // The stored identifier, made and stored first when there is none. Concurrent first calls all
    // answer the one identifier that is stored.
    QString get();

    // A new identifier, not stored: each character an unbiased draw over the 62 letters and digits
    // from the system's cryptographically strong random source.
    static QString generateIdentifier();

    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr int length = 6;

private:
    platform::UserDefaults &m_defaults;
    std::mutex m_mutex;
};

} // namespace svk
