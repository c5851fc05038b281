#pragma once

#include <platform/bundle/Bundle.h>

namespace ck {

// The framework's own resources: chat scripts, demo data, images, fonts.
const platform::Bundle &frameworkBundle();

} // namespace ck
