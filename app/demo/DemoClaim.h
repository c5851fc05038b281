#pragma once

#include "ClaimKit/chat/IncidentReporter.h"

namespace svk {

// The claim the demo screens report on: the framework's one claim, which the app owns. The demo
// screens start it here and hand it to the framework's screens they make. Main thread.
inline ck::IncidentReporter &demoClaim()
{
    return ck::IncidentReporter::currentReporter();
}

} // namespace svk
