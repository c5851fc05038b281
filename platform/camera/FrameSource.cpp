/*
 * Defines the destructor out of line, which gives the interface's vtable one home.
 */
#include "platform/camera/FrameSource.h"

namespace platform {

FrameSource::~FrameSource() = default;

} // namespace platform
