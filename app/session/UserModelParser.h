#pragma once

#include "app/session/UserModel.h"

#include <QByteArray>

namespace svk {

// Reads the customer from a card-deck document: config/user/partref and config/user/tags/tag.
// Never fails: a missing or empty partref, or bytes that are no XML, give the empty user.
class UserModelParser {
public:
    static UserModel parse(const QByteArray &document);
};

} // namespace svk
