// Never compiled: the tier check's test adds this file to a platform library and links that library
// to the build settings (SVK_TIER_PROBE=settings), and expects the configure to stop on both: the
// app hands the platform its settings as values.
#include <BuildSettings.h>
