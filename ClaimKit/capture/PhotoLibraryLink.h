#pragma once

#include <memory>

namespace platform {
class PhotoLibrary;
}

namespace ck {

// Links the chat's archive steps to the photo library the camera steps save in: a created car
// claim reads its saved photos back through it by their local identifiers. The host makes the
// link at its start, once its application object exists and is named (the library's folder is
// named after the application): the app links the device's library in its main; a test may link
// another library, or replace the reader with IncidentPhotoUpload::setImageFetcher.
class PhotoLibraryLink {
public:
    static void install(std::shared_ptr<platform::PhotoLibrary> library);
    // The device's photo library.
    static void installDeviceLibrary();
};

} // namespace ck
