#pragma once

#include "platform/net/CachedUrlResponse.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/NetError.h"
#include "platform/net/UrlRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>
#include <optional>

namespace platform {

// What receives a load's outcome: exactly one of these sequences, nothing after it:
//   response, data..., finish    or    [response, data...,] failure.
// Used by protocols to answer, and by callers of UrlLoader to stream answers. Calls come from
// loading threads (never assume the main thread) and, for one load, one at a time, in order.
// Answers from the network arrive on the one network thread: a client must not block there.
class UrlProtocolClient {
public:
    virtual ~UrlProtocolClient();
    virtual void urlProtocolDidReceiveResponse(const HttpResponse &response, UrlCacheStoragePolicy policy) = 0;
    virtual void urlProtocolDidLoadData(const QByteArray &data) = 0;
    virtual void urlProtocolDidFinishLoading() = 0;
    virtual void urlProtocolDidFailWithError(const NetError &error) = 0;
};

// A loader for the requests its class accepts. The loading system makes one instance per request
// the class takes over, calls startLoading() once and, when the load is cancelled before it ended,
// stopLoading() once. Both run on a loading thread, never at the same time for one instance.
// The instance answers through client() from any thread; calls after the load ended or was
// cancelled are dropped. Instances are owned through shared pointers: work that calls back into
// the instance later (its own forwarded load, say) should hold weak_from_this() and lock it, since
// the loading system lets go of an instance once its load ended.
class UrlProtocol : public std::enable_shared_from_this<UrlProtocol> {
public:
    UrlProtocol(UrlRequest request, std::optional<CachedUrlResponse> cachedResponse,
                std::shared_ptr<UrlProtocolClient> client);
    virtual ~UrlProtocol();
    UrlProtocol(const UrlProtocol &) = delete;
    UrlProtocol &operator=(const UrlProtocol &) = delete;

    virtual void startLoading() = 0;
    virtual void stopLoading() = 0;

    const UrlRequest &request() const { return m_request; }
    const std::optional<CachedUrlResponse> &cachedResponse() const { return m_cachedResponse; }
    const std::shared_ptr<UrlProtocolClient> &client() const { return m_client; }

    // Request properties: a protocol marks its own forwarded copy so that it is not asked again.
    static std::optional<QVariant> propertyForKey(const QString &key, const UrlRequest &request);
    static void setProperty(const QVariant &value, const QString &key, UrlRequest &request);
    static void removePropertyForKey(const QString &key, UrlRequest &request);

    // Registers protocol class P for the whole process; the most recently registered class is
    // asked first. P is a UrlProtocol subclass with
    //   static bool canInitWithRequest(const UrlRequest &);
    //   static UrlRequest canonicalRequestForRequest(const UrlRequest &);   (optional)
    //   P(UrlRequest, std::optional<CachedUrlResponse>, std::shared_ptr<UrlProtocolClient>);
    //   static constexpr bool readsCachedResponse = false;   (optional: the URL cache is not
    //       looked up for the instances, whose cachedResponse() is then always empty)
    // Registering a class again moves it to the front. Returns true.
    template <class P>
    static bool registerClass();
    template <class P>
    static void unregisterClass();

private:
    UrlRequest m_request;
    std::optional<CachedUrlResponse> m_cachedResponse;
    std::shared_ptr<UrlProtocolClient> m_client;
};

// The class-level side of a protocol, as the registry holds it. registerClass<P>() makes one for
// P; a caller may also implement it by hand.
class UrlProtocolClass {
public:
    virtual ~UrlProtocolClass();
    virtual bool canInitWithRequest(const UrlRequest &request) const = 0;
    virtual UrlRequest canonicalRequestForRequest(const UrlRequest &request) const { return request; }
    // Whether the instances are handed what the URL cache holds for their request.
    virtual bool readsCachedResponse() const { return true; }
    virtual std::shared_ptr<UrlProtocol> makeProtocol(const UrlRequest &request,
                                                      std::optional<CachedUrlResponse> cachedResponse,
                                                      std::shared_ptr<UrlProtocolClient> client) const = 0;
};

// The process-wide list of registered protocol classes. Safe to use from any thread.
class UrlProtocolRegistry {
public:
    static void registerClass(const std::shared_ptr<const UrlProtocolClass> &protocolClass);
    static void unregisterClass(const std::shared_ptr<const UrlProtocolClass> &protocolClass);
    // In the order they are asked (most recently registered first).
    static QList<std::shared_ptr<const UrlProtocolClass>> registeredClasses();
    // The first class that can take the request, or none.
    static std::shared_ptr<const UrlProtocolClass> classForRequest(const UrlRequest &request);
};

template <class P>
class UrlProtocolClassFor final : public UrlProtocolClass {
public:
    static const std::shared_ptr<const UrlProtocolClass> &instance()
    {
        static const std::shared_ptr<const UrlProtocolClass> shared = std::make_shared<UrlProtocolClassFor<P>>();
        return shared;
    }
    bool canInitWithRequest(const UrlRequest &request) const override { return P::canInitWithRequest(request); }
    UrlRequest canonicalRequestForRequest(const UrlRequest &request) const override
    {
        if constexpr (requires { { P::canonicalRequestForRequest(request) } -> std::convertible_to<UrlRequest>; })
            return P::canonicalRequestForRequest(request);
        else
            return request;
    }
    bool readsCachedResponse() const override
    {
        if constexpr (requires { { P::readsCachedResponse } -> std::convertible_to<bool>; })
            return P::readsCachedResponse;
        else
            return true;
    }
    std::shared_ptr<UrlProtocol> makeProtocol(const UrlRequest &request, std::optional<CachedUrlResponse> cachedResponse,
                                              std::shared_ptr<UrlProtocolClient> client) const override
    {
        return std::make_shared<P>(request, std::move(cachedResponse), std::move(client));
    }
};

template <class P>
bool UrlProtocol::registerClass()
{
    static_assert(std::derived_from<P, UrlProtocol>);
    UrlProtocolRegistry::registerClass(UrlProtocolClassFor<P>::instance());
    return true;
}

template <class P>
void UrlProtocol::unregisterClass()
{
    UrlProtocolRegistry::unregisterClass(UrlProtocolClassFor<P>::instance());
}

} // namespace platform
