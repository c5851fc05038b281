#pragma once

#include <platform/net/HttpResponse.h>

#include <QByteArray>
#include <QUrl>

#include <memory>

namespace platform {
class ManagedObject;
class ManagedObjectContext;
} // namespace platform

namespace svk {

// Decides whether a loaded answer may be stored, classifies it and creates the stored item.
class CachedResponseBuilder {
public:
    // Customer data unless a path segment is exactly "_public" or "cms", or the host is exactly the
    // exchange-rate host.
    static bool isKundedata(const QUrl &url);
    // Inserts a new item into `context` (call on its queue; nothing is saved). Null when the answer
    // holds customer data and nobody is signed in.
    static std::shared_ptr<platform::ManagedObject> createCachedResponse(const QUrl &url, const QByteArray &data,
                                                                         const platform::HttpResponse &response,
                                                                         platform::ManagedObjectContext &context);
};

} // namespace svk
