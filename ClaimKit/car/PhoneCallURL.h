#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ck {

// The "tel:" address (RFC 3966; "tel://+47..." would make the number a host name) for a phone number from the back end, or none when the text is no phone
// number. Blanks, hyphens, dots and brackets people write numbers with are dropped; what is left
// must be digits (3 to 15), with one leading "+" at most. Nothing else ever reaches the dialler.
std::optional<QUrl> phoneCallURL(const QString &phoneNumber);

} // namespace ck
