/*
 * Runs loads against small protocol classes that stand in for the network, to check how registered
 * classes are chosen, what the URL cache keeps, and how a load streams, ends and is cancelled. A
 * test registers a class, starts a load through a session or directly through UrlLoader, and the
 * class answers through client(); the test then compares the outcome or the events a
 * RecordingClient wrote down. Loads may run on another thread, so the shared flags are atomic and
 * the recorder locks. The registry and the static counters outlive a test, so the fixture
 * unregisters the classes and tests reset or first read the counters they compare.
 */
#include "NetTestSupport.h"

#include <platform/net/CookieStore.h>
#include <platform/net/Reachability.h>
#include <platform/net/UrlCache.h>
#include <platform/net/UrlLoader.h>
#include <platform/net/UrlProtocol.h>

#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;
using nettest::hostUrl;
using nettest::run;

namespace urlprotocoltest {

// Setting and looking up the marker must use this same key; otherwise ForwardingProtocol would not
// know its own copy and would forward it again and again.
const QString kHandledKey = QStringLiteral("MyURLProtocolHandledKey");

// Answers requests to memory.test itself, with the storage policy named in the query.
class MemoryProtocol : public UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;
    // Static because the loader makes the instances and a test has no handle on them. It is not
    // reset here, so a test compares it with an earlier reading.
    static inline std::atomic_int instances{0};
    // Each startLoading() overwrites this, the one CacheBlindProtocol inherits included, so it is
    // read only once the load in question has ended.
    static inline std::atomic_bool lastHadCachedResponse{false};

    static bool canInitWithRequest(const UrlRequest &request) { return request.url.host() == "memory.test"; }

    void startLoading() override
    {
        ++instances;
        lastHadCachedResponse = cachedResponse().has_value();
        // A URL without a policy item gives an empty string and so 0. The dereference two lines
        // down needs a number that names a policy.
        const int policy = QUrlQuery(request().url).queryItemValue(QStringLiteral("policy")).toInt();
        HttpResponse response(request().url, 200, {{QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=utf-8")}});
        client()->urlProtocolDidReceiveResponse(response, *urlCacheStoragePolicyFromRawValue(policy));
        // Sent in two pieces, so the receiver has to join them: for /kort/1 the body becomes "fra
        // minnet /kort/1".
        client()->urlProtocolDidLoadData("fra minnet ");
        client()->urlProtocolDidLoadData(request().url.path().toUtf8());
        client()->urlProtocolDidFinishLoading();
    }
    // Nothing is left to stop, since startLoading() makes all its client calls before it returns.
    void stopLoading() override {}
};

// The same host, registered later: it is asked first.
class SecondMemoryProtocol : public MemoryProtocol {
public:
    using MemoryProtocol::MemoryProtocol;
    // Status 203 instead of 200 tells a test which of the two classes answered. This override
    // leaves the instances counter alone.
    void startLoading() override
    {
        client()->urlProtocolDidReceiveResponse(HttpResponse(request().url, 203, {}), UrlCacheStoragePolicy::NotAllowed);
        client()->urlProtocolDidFinishLoading();
    }
};

// The same answers, from a class that does not read what the URL cache holds.
class CacheBlindProtocol : public MemoryProtocol {
public:
    using MemoryProtocol::MemoryProtocol;
    // With this false, cachedResponse() is empty in the inherited startLoading() even when the URL
    // cache holds an answer for the request.
    static constexpr bool readsCachedResponse = false;
    // Hides the inherited check, so this class and MemoryProtocol can be registered together
    // without competing for a host.
    static bool canInitWithRequest(const UrlRequest &request) { return request.url.host() == "blind.test"; }
};

// Takes over the web host's test routes and forwards its own marked copy to the network, the way
// an interceptor does.
class ForwardingProtocol : public UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;
    static inline std::atomic_int instances{0};
    static inline std::atomic_int askedForMarkedCopy{0};

    static bool canInitWithRequest(const UrlRequest &request)
    {
        if (request.url.host() != nettest::kHost)
            return false;
        // The forwarded copy goes to the same host and is offered to the registered classes again.
        // Declining it here lets it go on to the network and ends what would be an endless loop.
        if (propertyForKey(kHandledKey, request)) {
            ++askedForMarkedCopy;
            return false;
        }
        return true;
    }

    void startLoading() override
    {
        ++instances;
        UrlRequest copy = request();
        // The header lets the server's echo prove that the copy was what arrived; the property
        // below is what canInitWithRequest() looks for.
        copy.setValue(QStringLiteral("ja"), QStringLiteral("X-Videresendt"));
        setProperty(true, kHandledKey, copy);
        // shared_from_this() gives a pointer to the base class, hence the cast. The Forwarder
        // keeps only a weak reference, because this object already owns the load through m_forward
        // and a strong one could close a ring of owners.
        m_forward = UrlLoader::start(copy, std::make_shared<Forwarder>(std::static_pointer_cast<ForwardingProtocol>(shared_from_this())));
    }
    void stopLoading() override
    {
        // Empty until startLoading() has set it.
        if (m_forward)
            m_forward->cancel();
    }

private:
    // Hands the inner load's calls on to the outer load's client, and drops them once the protocol
    // object is gone.
    class Forwarder final : public UrlProtocolClient {
    public:
        explicit Forwarder(std::weak_ptr<ForwardingProtocol> owner)
            : m_owner(std::move(owner))
        {
        }
        void urlProtocolDidReceiveResponse(const HttpResponse &response, UrlCacheStoragePolicy) override
        {
            // The inner load's policy is replaced, so the outer load is told not to keep the
            // answer whatever the network side allowed.
            if (auto owner = m_owner.lock())
                owner->client()->urlProtocolDidReceiveResponse(response, UrlCacheStoragePolicy::NotAllowed);
        }
        void urlProtocolDidLoadData(const QByteArray &data) override
        {
            if (auto owner = m_owner.lock())
                owner->client()->urlProtocolDidLoadData(data);
        }
        void urlProtocolDidFinishLoading() override
        {
            if (auto owner = m_owner.lock())
                owner->client()->urlProtocolDidFinishLoading();
        }
        void urlProtocolDidFailWithError(const NetError &error) override
        {
            if (auto owner = m_owner.lock())
                owner->client()->urlProtocolDidFailWithError(error);
        }

    private:
        std::weak_ptr<ForwardingProtocol> m_owner;
    };

    std::shared_ptr<UrlLoad> m_forward;
};

// Never answers; records that it was stopped.
class SilentProtocol : public UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;
    static inline std::atomic_bool started{false};
    static inline std::atomic_bool stopped{false};
    static bool canInitWithRequest(const UrlRequest &request) { return request.url.host() == "silent.test"; }
    // Makes no client call, so the load stays open until it is cancelled.
    void startLoading() override { started = true; }
    void stopLoading() override { stopped = true; }
};

// Writes down every call, in order.
class RecordingClient final : public UrlProtocolClient {
public:
    void urlProtocolDidReceiveResponse(const HttpResponse &response, UrlCacheStoragePolicy policy) override
    {
        std::lock_guard lock(mutex);
        events.append(QStringLiteral("response %1").arg(response.statusCode));
        // The parameter hides the field of the same name, so this-> is needed.
        this->policy = policy;
    }
    void urlProtocolDidLoadData(const QByteArray &data) override
    {
        std::lock_guard lock(mutex);
        events.append(QStringLiteral("data"));
        body += data;
    }
    void urlProtocolDidFinishLoading() override
    {
        std::lock_guard lock(mutex);
        events.append(QStringLiteral("finish"));
        ended = true;
        // Set under the same lock as ended, so whoever sees ended also sees the thread. A failure
        // leaves it at the default id, which matches no running thread.
        endedOn = std::this_thread::get_id();
    }
    void urlProtocolDidFailWithError(const NetError &error) override
    {
        std::lock_guard lock(mutex);
        events.append(QStringLiteral("failure %1").arg(error.rawCode()));
        ended = true;
    }
    bool waitForEnd()
    {
        // qWaitFor keeps the event loop running between polls, and the lock is held only for each
        // look, so the client calls can get in. The result is false if no end comes within ten
        // seconds.
        return QTest::qWaitFor(
            [this] {
                std::lock_guard lock(mutex);
                return ended;
            },
            10000);
    }

    std::mutex mutex;
    QStringList events;
    QByteArray body;
    UrlCacheStoragePolicy policy = UrlCacheStoragePolicy::Allowed;
    bool ended = false;
    std::thread::id endedOn;
};

class UrlProtocolTest : public nettest::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        UrlSessionConfiguration configuration;
        // Has to be asked for: a session with the default configuration passes the registry by, as
        // the first test checks.
        configuration.consultRegisteredProtocols = true;
        configuration.httpCookieStorage = &cookies;
        session = UrlSession::create(configuration, DelegateQueue::mainQueue());
    }
    void tearDownAfterCheck() override
    {
        session->invalidateAndCancel();
        // All the classes go, whichever the test registered, because a failed ASSERT leaves a test
        // early and a class left behind would answer the loads of later tests.
        UrlProtocol::unregisterClass<MemoryProtocol>();
        UrlProtocol::unregisterClass<SecondMemoryProtocol>();
        UrlProtocol::unregisterClass<ForwardingProtocol>();
        UrlProtocol::unregisterClass<SilentProtocol>();
        UrlProtocol::unregisterClass<CacheBlindProtocol>();
    }

    // The session's configuration points at this store. Declared before the session, it is
    // destroyed after it.
    CookieStore cookies;
    std::shared_ptr<UrlSession> session;
};

TEST_F(UrlProtocolTest, RegisteredProtocolAnswersInsteadOfTheNetworkLatestFirst)
{
    UrlProtocol::registerClass<MemoryProtocol>();
    const auto outcome = run(session, UrlRequest(QUrl(QStringLiteral("https://memory.test/kort/1"))));
    ASSERT_TRUE(outcome.data) << outcome.error->debugDescription().toStdString();
    EXPECT_EQ(*outcome.data, "fra minnet /kort/1");
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->textEncodingName, "utf-8");

    UrlProtocol::registerClass<SecondMemoryProtocol>();
    EXPECT_EQ(run(session, UrlRequest(QUrl(QStringLiteral("https://memory.test/")))).response->statusCode, 203);
    UrlProtocol::unregisterClass<SecondMemoryProtocol>();
    // With the later class gone, the earlier registration answers again.
    EXPECT_EQ(run(session, UrlRequest(QUrl(QStringLiteral("https://memory.test/")))).response->statusCode, 200);

    // A session that does not ask the registry goes to the network (kept offline here).
    const int before = MemoryProtocol::instances;
    Reachability::setOverride(false);
    const auto direct = run(UrlSession::create(UrlSessionConfiguration(), DelegateQueue::mainQueue()),
                            UrlRequest(QUrl(QStringLiteral("https://memory.test/"))));
    // Lifted before the first ASSERT, which would otherwise leave the test on failure with the
    // process still held offline.
    Reachability::setOverride(std::nullopt);
    ASSERT_TRUE(direct.error);
    EXPECT_EQ(direct.error->code, UrlErrorCode::NotConnectedToInternet);
    EXPECT_EQ(MemoryProtocol::instances, before);
}

TEST_F(UrlProtocolTest, ForwardedCopyCarriesTheMarkerAndIsNotTakenAgain)
{
    UrlProtocol::registerClass<ForwardingProtocol>();
    ForwardingProtocol::instances = 0;
    ForwardingProtocol::askedForMarkedCopy = 0;

    auto client = std::make_shared<RecordingClient>();
    UrlLoader::start(UrlRequest(hostUrl(QStringLiteral("/net/echo?side=kort"))), client);
    ASSERT_TRUE(client->waitForEnd());
    // Only the first and last events are fixed; how many data events lie between depends on how
    // the body arrives.
    EXPECT_EQ(client->events.first(), "response 200");
    EXPECT_EQ(client->events.last(), "finish");
    EXPECT_EQ(client->policy, UrlCacheStoragePolicy::NotAllowed);
    const QJsonObject echoed = QJsonDocument::fromJson(client->body).object();
    EXPECT_EQ(echoed.value("headers").toObject().value("x-videresendt").toString(), "ja");

    // Together these show the path: one instance took the original, the marked copy was offered
    // once and declined, and just one request reached the server.
    EXPECT_EQ(ForwardingProtocol::instances, 1);
    EXPECT_EQ(ForwardingProtocol::askedForMarkedCopy, 1);
    EXPECT_EQ(sandbox->requests().size(), 1);
}

TEST_F(UrlProtocolTest, StoragePolicyDecidesWhatTheUrlCacheKeeps)
{
    UrlProtocol::registerClass<MemoryProtocol>();
    QTemporaryDir folder;
    auto cache = std::make_shared<UrlCache>(1 << 20, 1 << 20, folder.path());
    UrlLoadOptions options;
    options.urlCache = cache;

    struct Case {
        UrlCacheStoragePolicy policy;
        bool inMemory;
        bool onDisk;
    };
    for (const Case &c : {Case{UrlCacheStoragePolicy::Allowed, true, true},
                          Case{UrlCacheStoragePolicy::AllowedInMemoryOnly, true, false},
                          Case{UrlCacheStoragePolicy::NotAllowed, false, false}}) {
        SCOPED_TRACE(rawValue(c.policy));
        // The policy's number travels in the query to MemoryProtocol, and also gives each case a
        // URL, and so a cache entry, of its own.
        const UrlRequest request(QUrl(QStringLiteral("https://memory.test/side?policy=%1").arg(rawValue(c.policy))));
        auto client = std::make_shared<RecordingClient>();
        UrlLoader::start(request, client, options);
        ASSERT_TRUE(client->waitForEnd());

        const auto kept = cache->cachedResponseForRequest(request);
        ASSERT_EQ(kept.has_value(), c.inMemory);
        if (kept) {
            EXPECT_EQ(kept->data, "fra minnet /side");
            EXPECT_EQ(kept->storagePolicy, c.policy);
        }
        // A fresh cache without memory capacity on the same folder can answer only from disk,
        // which tells Allowed from AllowedInMemoryOnly.
        EXPECT_EQ(UrlCache(0, 1 << 20, folder.path()).cachedResponseForRequest(request).has_value(), c.onDisk);

        // The next instance for that request is handed what the cache holds.
        auto again = std::make_shared<RecordingClient>();
        UrlLoader::start(request, again, options);
        ASSERT_TRUE(again->waitForEnd());
        EXPECT_EQ(MemoryProtocol::lastHadCachedResponse.load(), c.inMemory);
    }

    // A class that answers from a store of its own is not handed the URL cache's copy.
    UrlProtocol::registerClass<CacheBlindProtocol>();
    const UrlRequest blind(QUrl(QStringLiteral("https://blind.test/side")));
    // Stored directly, so there is certainly a copy that could be handed over. Its body differs
    // from the protocol's, which shows where the answer came from.
    cache->storeCachedResponse({HttpResponse(blind.url, 200, {}), "lagret", UrlCacheStoragePolicy::Allowed,
                                QDateTime::currentDateTimeUtc()},
                               blind);
    auto client = std::make_shared<RecordingClient>();
    UrlLoader::start(blind, client, options);
    ASSERT_TRUE(client->waitForEnd());
    EXPECT_EQ(client->body, "fra minnet /side");
    EXPECT_FALSE(MemoryProtocol::lastHadCachedResponse.load());
}

TEST_F(UrlProtocolTest, OnTheCallingThreadAnAnswerAtHandIsWholeBeforeStartReturns)
{
    UrlProtocol::registerClass<MemoryProtocol>();
    auto cache = std::make_shared<UrlCache>(1 << 20, 0);
    const UrlRequest stored(QUrl(QStringLiteral("https://lagret.test/kort")));
    cache->storeCachedResponse({HttpResponse(stored.url, 200, {}), "fra lageret", UrlCacheStoragePolicy::Allowed,
                                QDateTime::currentDateTimeUtc()},
                               stored);
    UrlRequest fromCache = stored;
    // No registered class claims this host, so the answer has to come from the stored copy.
    fromCache.cachePolicy = UrlRequestCachePolicy::ReturnCacheDataElseLoad;

    struct Case {
        const char *name;
        UrlRequest request;
        QByteArray body;
    };
    for (const Case &c : {Case{"protocol", UrlRequest(QUrl(QStringLiteral("https://memory.test/kort"))), "fra minnet /kort"},
                          Case{"URL cache", fromCache, "fra lageret"}}) {
        SCOPED_TRACE(c.name);
        UrlLoadOptions options;
        options.urlCache = cache;
        options.startOnCallingThread = true;
        auto client = std::make_shared<RecordingClient>();
        const auto load = UrlLoader::start(c.request, client, options);
        // There is no waitForEnd() here on purpose: waiting would hide an end that came only after
        // start() had returned.
        std::lock_guard lock(client->mutex);
        ASSERT_TRUE(client->ended);
        EXPECT_EQ(client->endedOn, std::this_thread::get_id());
        EXPECT_EQ(client->events.first(), "response 200");
        EXPECT_EQ(client->events.last(), "finish");
        EXPECT_EQ(client->body, c.body);
        EXPECT_TRUE(load->isDone());
    }
}

TEST_F(UrlProtocolTest, CancelStopsTheProtocolAndSilencesTheClient)
{
    UrlProtocol::registerClass<SilentProtocol>();
    SilentProtocol::started = false;
    SilentProtocol::stopped = false;
    auto client = std::make_shared<RecordingClient>();
    auto load = UrlLoader::start(UrlRequest(QUrl(QStringLiteral("https://silent.test/"))), client);
    // A cancel before the protocol has started might find nothing to stop, and the wait for
    // stopped below would then prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([] { return SilentProtocol::started.load(); }, 5000));
    EXPECT_FALSE(load->isDone());
    load->cancel();
    EXPECT_TRUE(load->isDone());
    // The load counts as done as soon as cancel() returns, but stopLoading() may follow on another
    // thread, so this one is waited for.
    ASSERT_TRUE(QTest::qWaitFor([] { return SilentProtocol::stopped.load(); }, 5000));
    // A cancel is not reported as a failure either: the client hears nothing at all.
    EXPECT_TRUE(client->events.isEmpty());
}

TEST_F(UrlProtocolTest, LoaderStreamsTheHeadThenEachPieceThenTheEnd)
{
    auto client = std::make_shared<RecordingClient>();
    UrlLoader::start(UrlRequest(hostUrl(QStringLiteral("/net/stream?chunks=4&ms=100"))), client);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(client->mutex);
            return client->events.contains("data");
        },
        5000));
    {
        // The first piece is there while the rest is still on its way.
        std::lock_guard lock(client->mutex);
        // Looked at under one lock, so no further call can slip in between the two checks.
        EXPECT_EQ(client->events.first(), "response 200");
        EXPECT_FALSE(client->ended);
    }
    ASSERT_TRUE(client->waitForEnd());
    // At least two rather than four, since neighbouring pieces may be joined on the way; the
    // joined body below must still be complete and in order.
    EXPECT_GE(client->events.count("data"), 2);
    EXPECT_EQ(client->events.last(), "finish");
    EXPECT_EQ(client->body, "chunk-1\nchunk-2\nchunk-3\nchunk-4\n");
}

} // namespace urlprotocoltest
