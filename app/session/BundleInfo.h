#pragma once

#include <QString>

#include <optional>

namespace svk {

// A text entry of the main bundle's information ("CFBundleVersion", ...); none when it is missing or
// not text.
std::optional<QString> mainBundleInfoString(const QString &key);

} // namespace svk
