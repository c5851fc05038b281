#pragma once

#include <memory>

namespace ck {
class CIRisc;
}

namespace svk {

// The demo screens' car (a Volvo V70, AB12345, "Vogn Topp", customer P-100) as the insurance list
// would hand it over. It lives in the framework's context only and is never saved. Main thread.
std::shared_ptr<ck::CIRisc> demoCarRisc();

} // namespace svk
