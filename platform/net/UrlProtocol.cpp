/*
 * Keeps one process-wide, mutex-guarded list of protocol classes, and the base parts of a protocol
 * instance. Registering and unregistering edit the list under its lock; a lookup copies it and
 * then asks the classes in turn until one accepts. Request properties live in the request itself,
 * so they never touch the list.
 */
#include "platform/net/UrlProtocol.h"

#include <mutex>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    QList<std::shared_ptr<const UrlProtocolClass>> classes; // most recently registered first
};

Registry &registry()
{
    // Built on first use, so a class registered during static initialisation already finds a
    // usable list.
    static Registry instance;
    return instance;
}

} // namespace

UrlProtocolClient::~UrlProtocolClient() = default;
UrlProtocolClass::~UrlProtocolClass() = default;

UrlProtocol::UrlProtocol(UrlRequest request, std::optional<CachedUrlResponse> cachedResponse,
                         std::shared_ptr<UrlProtocolClient> client)
    : m_request(std::move(request))
    , m_cachedResponse(std::move(cachedResponse))
    , m_client(std::move(client))
{
}

UrlProtocol::~UrlProtocol() = default;

std::optional<QVariant> UrlProtocol::propertyForKey(const QString &key, const UrlRequest &request)
{
    const auto found = request.properties.constFind(key);
    // A missing key gives nullopt, which stays distinct from a key stored with an invalid
    // QVariant.
    if (found == request.properties.constEnd())
        return std::nullopt;
    return *found;
}

void UrlProtocol::setProperty(const QVariant &value, const QString &key, UrlRequest &request)
{
    request.properties.insert(key, value);
}

void UrlProtocol::removePropertyForKey(const QString &key, UrlRequest &request)
{
    request.properties.remove(key);
}

void UrlProtocolRegistry::registerClass(const std::shared_ptr<const UrlProtocolClass> &protocolClass)
{
    if (!protocolClass)
        return;
    auto &r = registry();
    std::lock_guard lock(r.mutex);
    // Removing first keeps a class from being listed twice: with [B, A], registering A gives [A,
    // B].
    r.classes.removeAll(protocolClass);
    r.classes.prepend(protocolClass);
}

void UrlProtocolRegistry::unregisterClass(const std::shared_ptr<const UrlProtocolClass> &protocolClass)
{
    auto &r = registry();
    std::lock_guard lock(r.mutex);
    // Matches by pointer; an unlisted or null class changes nothing.
    r.classes.removeAll(protocolClass);
}

QList<std::shared_ptr<const UrlProtocolClass>> UrlProtocolRegistry::registeredClasses()
{
    auto &r = registry();
    std::lock_guard lock(r.mutex);
    // The copy's shared pointers keep classes alive even if they are unregistered meanwhile.
    return r.classes;
}

std::shared_ptr<const UrlProtocolClass> UrlProtocolRegistry::classForRequest(const UrlRequest &request)
{
    // Asked without the lock held: a predicate may take its time or register classes itself.
    for (const auto &protocolClass : registeredClasses()) {
        if (protocolClass->canInitWithRequest(request))
            return protocolClass;
    }
    return nullptr;
}

} // namespace platform
