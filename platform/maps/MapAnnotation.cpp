/*
 * Holds the out-of-line virtual destructor of the annotation interface.
 */
#include "platform/maps/MapAnnotation.h"

namespace platform {

MapAnnotation::~MapAnnotation() = default;

} // namespace platform
