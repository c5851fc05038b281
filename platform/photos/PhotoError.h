#pragma once

#include <QString>

namespace platform {

// Why a picture could not be read, saved or found.
struct PhotoError {
    enum class Kind {
        NotAnImage,   // neither PNG nor JPEG
        Damaged,      // a PNG or JPEG that does not decode in full (cut short, corrupt)
        TooLarge,     // more bytes or pixels than a photo may have
        Unreadable,   // the file cannot be opened or read
        AccessDenied, // the photo library's folder cannot be made ours alone
        SaveFailed,   // writing failed (a full disk, a file-size limit); nothing was kept
        NotFound,     // no photo with that local identifier
    };

    Kind kind = Kind::Unreadable;
    QString message;

    QString localizedDescription() const { return message; }
};

} // namespace platform
