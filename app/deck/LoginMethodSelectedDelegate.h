#pragma once

#include "app/session/LoginMethod.h"

namespace svk {

// Hears which login the customer chose on the login card (the carousel does).
class LoginMethodSelectedDelegate {
public:
    virtual ~LoginMethodSelectedDelegate() = default;
    virtual void loginMethodSelected(const LoginMethod &method) = 0;
};

} // namespace svk
