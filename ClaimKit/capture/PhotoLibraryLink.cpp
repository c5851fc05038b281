#include "ClaimKit/capture/PhotoLibraryLink.h"

#include "ClaimKit/chat/IncidentPhotoUpload.h"

#include "ClaimKit/core/Logger.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/photos/PhotoLibrary.h>

namespace ck {

void PhotoLibraryLink::install(std::shared_ptr<platform::PhotoLibrary> library)
{
    IncidentPhotoUpload::setImageFetcher([library](const QStringList &localIdentifiers,
                                                   IncidentPhotoUpload::FetchCompletion completion) {
        // Read off the main thread; the archive steps go on on the main thread, where the
        // reporter lives. Every photo asked for must be there, or none is handed over.
        platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [library, localIdentifiers, completion] {
            std::vector<QImage> images;
            for (const QString &identifier : localIdentifiers) {
                platform::PhotoError error;
                const auto image = library->image(identifier, &error);
                if (!image) {
                    CK_LOG_ERROR(QStringLiteral("Unable to read the saved photo %1: %2").arg(identifier, error.localizedDescription()));
                    platform::MainQueue::async([completion] { completion(false, std::nullopt); });
                    return;
                }
                images.push_back(*image);
            }
            platform::MainQueue::async([completion, images] { completion(true, images); });
        });
    });
}

void PhotoLibraryLink::installDeviceLibrary()
{
    install(platform::PhotoLibrary::shared());
}

} // namespace ck
