#pragma once

#include <QString>

namespace svk {

// The app's texts looked up by key, Norwegian. An unknown key answers itself, as a missing entry
// of a strings table does.
class LocalizedStrings {
public:
    static QString text(const QString &key);

    static constexpr char CANNOT_LOGIN_WITHOUT_NETWORK[] = "CANNOT_LOGIN_WITHOUT_NETWORK";
    static constexpr char CANNOT_LOGOUT_WITHOUT_NETWORK[] = "CANNOT_LOGOUT_WITHOUT_NETWORK";
};

} // namespace svk
