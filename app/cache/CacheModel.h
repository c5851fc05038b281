#pragma once

#include <platform/store/ManagedObjectModel.h>

#include <QString>

#include <memory>

namespace svk {

// The response cache's object model: one entity, "CachedURLResponse", one object per cached answer.
struct CachedURLResponseEntity {
    static QString name();

    // Attribute names, as stored.
    struct Attributes {
        static constexpr char url[] = "url";             // absolute string of the request URL
        static constexpr char data[] = "data";           // the body
        static constexpr char mimeType[] = "mimeType";   // may be unset
        static constexpr char encoding[] = "encoding";   // text-encoding name; may be unset
        static constexpr char statusCode[] = "statusCode";
        static constexpr char timestamp[] = "timestamp"; // when it was stored
        static constexpr char kundedata[] = "kundedata"; // holds customer data
    };
};

// The model, made once.
std::shared_ptr<const platform::ManagedObjectModel> cacheObjectModel();

} // namespace svk
