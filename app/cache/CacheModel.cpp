/*
 * Builds the description of the cached-answer entity in memory, from the attribute names declared
 * beside it. The code that writes and reads items uses the same names, and the migration store
 * opens with the same model, so a changed name or type affects them together.
 */
#include "app/cache/CacheModel.h"

namespace svk {

QString CachedURLResponseEntity::name()
{
    return QStringLiteral("CachedURLResponse");
}

std::shared_ptr<const platform::ManagedObjectModel> cacheObjectModel()
{
    static const std::shared_ptr<const platform::ManagedObjectModel> model = []() {
        using A = CachedURLResponseEntity::Attributes;
        using platform::AttributeType;
        auto built = std::make_shared<platform::ManagedObjectModel>();
        built->entity(CachedURLResponseEntity::name())
            .attribute(QString::fromLatin1(A::url), AttributeType::String, true, {}, true)
            .attribute(QString::fromLatin1(A::data), AttributeType::Binary)
            .attribute(QString::fromLatin1(A::mimeType), AttributeType::String)
            .attribute(QString::fromLatin1(A::encoding), AttributeType::String)
            .attribute(QString::fromLatin1(A::statusCode), AttributeType::Integer)
            .attribute(QString::fromLatin1(A::timestamp), AttributeType::Date)
            .attribute(QString::fromLatin1(A::kundedata), AttributeType::Boolean);
        // Comes after the last attribute; from here on the model is shared as const.
        built->finish();
        return built;
    }();
    return model;
}

} // namespace svk
