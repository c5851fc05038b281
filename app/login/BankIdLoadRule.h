#pragma once

#include <QUrl>

namespace svk {

// What the BankID login screen does with an address its web view is about to load, first rule
// that applies: the web host's front page is dropped (a link on the login pages leads there); the
// login success page ends the login and is never shown; once the host has answered a probe every
// page loads; before that the request is held back and probed.
class BankIdLoadRule {
public:
    enum class Decision { DropFrontPage, LoginSucceeded, Load, Probe };

    static Decision decide(const QUrl &url, bool shouldTrustConnectionToHost);
};

} // namespace svk
