// Never compiled: the tier check's test adds this file to a platform library (SVK_TIER_PROBE=include)
// and expects the configure to stop, because platform must not include the app.
#include "app/session/UserManager.h"
