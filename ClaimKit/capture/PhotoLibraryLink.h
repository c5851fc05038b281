#pragma once

#include <memory>

namespace platform {
class PhotoLibrary;
}

namespace ck {

// Links the chat's archive steps to the photo library the camera steps save in: a created car
// claim reads its saved photos back through it by their local identifiers. The framework makes
// the link to the device's library when the host's application object is made; a host or a test
// may link another library, or replace the reader with IncidentPhotoUpload::setImageFetcher.
class PhotoLibraryLink {
public:
    static void install(std::shared_ptr<platform::PhotoLibrary> library);
    // The device's photo library.
    static void installDeviceLibrary();
};

} // namespace ck
