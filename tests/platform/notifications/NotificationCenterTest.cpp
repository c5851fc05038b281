/*
 * Posts named notifications to a center local to each test and checks which observers run, on
 * which thread and in what order. The handlers record into locals captured by reference, and the
 * expectations read those right after post() or after joining the posting threads, so the tests
 * depend on delivery having finished when post() returns. Removal is covered by token, by owner
 * and from inside a running handler, and a last test posts from several threads while observers
 * come and go.
 */
#include <platform/notifications/NotificationCenter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

TEST(NotificationCenter, DeliversByNameAndSenderWithUserInfo)
{
    NotificationCenter center;
    // Senders are told apart by address: both ints hold 0, yet an observer of &senderA must not
    // hear a post from &senderB.
    const int senderA = 0;
    const int senderB = 0;
    QStringList calls;
    center.addObserver(QStringLiteral("logoutevent"), nullptr,
                       [&](const Notification &n) { calls << QStringLiteral("any:") + n.userInfo.value("why").toString(); });
    center.addObserver(QStringLiteral("logoutevent"), &senderA, [&](const Notification &n) {
        EXPECT_EQ(n.sender, &senderA);
        EXPECT_EQ(n.name, QStringLiteral("logoutevent"));
        calls << QStringLiteral("fromA");
    });
    center.addObserver(QStringLiteral("loginsuccess"), nullptr, [&](const Notification &) { calls << QStringLiteral("login"); });

    center.post(QStringLiteral("logoutevent"), &senderA, {{QStringLiteral("why"), QStringLiteral("LOGOUT")}});
    // The handlers run in the order they were added, so the one without a sender filter comes
    // first.
    EXPECT_EQ(calls, (QStringList{"any:LOGOUT", "fromA"}));
    calls.clear();
    center.post(QStringLiteral("logoutevent"), &senderB);
    center.post(QStringLiteral("logoutevent"));
    center.post(QStringLiteral("LOGOUTEVENT"));
    // The posts from senderB and from no sender reach only the unfiltered observer, with no "why"
    // to append. The upper-case name reaches nobody, since names are compared with case.
    EXPECT_EQ(calls, (QStringList{"any:", "any:"}));
}

TEST(NotificationCenter, DeliversOnThePostingThread)
{
    NotificationCenter center;
    std::thread::id seen;
    center.addObserver(QStringLiteral("tokencreated"), nullptr,
                       [&](const Notification &) { seen = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        center.post(QStringLiteral("tokencreated"));
    });
    worker.join();
    EXPECT_EQ(seen, poster);
}

TEST(NotificationCenter, RemovesByTokenAndByOwner)
{
    NotificationCenter center;
    const int owner = 0;
    int byToken = 0;
    int owned = 0;
    int other = 0;
    // The center's own token removes one registration, while &owner, passed as the last argument,
    // covers registrations under two names at once.
    auto token = center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) { ++byToken; });
    center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) { ++owned; }, &owner);
    center.addObserver(QStringLiteral("m"), nullptr, [&](const Notification &) { ++owned; }, &owner);
    center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) { ++other; });

    center.removeObserver(token);
    center.removeObserver(token); // a second removal is harmless
    center.post(QStringLiteral("n"));
    center.removeObserver(&owner);
    center.post(QStringLiteral("n"));
    center.post(QStringLiteral("m"));
    EXPECT_EQ(byToken, 0);
    // The owner's observer of "n" heard the first post. After removal by owner neither "n" nor "m"
    // adds to the count, while the unowned observer heard both posts of "n".
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(other, 2);

    // A token from another centre does nothing here.
    NotificationCenter elsewhere;
    center.removeObserver(elsewhere.addObserver(QStringLiteral("n"), nullptr, [](const Notification &) {}));
    center.post(QStringLiteral("n"));
    EXPECT_EQ(other, 3);
}

TEST(NotificationCenter, ObserversChangedDuringDelivery)
{
    NotificationCenter center;
    QStringList calls;
    NotificationCenter::Token second;
    NotificationCenter::Token self;
    // The handler captures both tokens by reference because they get their values only when
    // addObserver returns, which is before the first post.
    self = center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) {
        calls << QStringLiteral("first");
        center.removeObserver(self);   // removes itself
        center.removeObserver(second); // and one that has not been called yet
        center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) { calls << QStringLiteral("added"); });
        center.post(QStringLiteral("nested"));
    });
    second = center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) { calls << QStringLiteral("second"); });
    center.addObserver(QStringLiteral("nested"), nullptr, [&](const Notification &) { calls << QStringLiteral("nested"); });

    center.post(QStringLiteral("n"));
    // "second" is removed before its turn and is skipped, "added" has to wait for the next post,
    // and the nested post is delivered within the outer one.
    EXPECT_EQ(calls, (QStringList{"first", "nested"}));
    calls.clear();
    center.post(QStringLiteral("n"));
    EXPECT_EQ(calls, (QStringList{"added"}));
}

TEST(NotificationCenter, ConcurrentPostsAndChanges)
{
    NotificationCenter center;
    std::atomic_int delivered{0};
    // Registered before a thread starts, so no post can miss it: 4 posters times 2000 posts must
    // give exactly 8000 deliveries.
    center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification &) { ++delivered; });
    constexpr int kPosters = 4;
    constexpr int kPosts = 2000;
    std::atomic_bool done{false};
    std::thread churn([&] {
        // Adds and removes other observers of the same name the whole time.
        while (!done) {
            auto token = center.addObserver(QStringLiteral("n"), nullptr, [](const Notification &) {});
            center.removeObserver(token);
        }
    });
    std::vector<std::thread> posters;
    for (int i = 0; i < kPosters; ++i) {
        posters.emplace_back([&] {
            for (int j = 0; j < kPosts; ++j)
                center.post(QStringLiteral("n"), nullptr, {{QStringLiteral("j"), j}});
        });
    }
    for (auto &poster : posters)
        poster.join();
    // Set only after the posters are joined, so observers keep changing for as long as posts are
    // being made.
    done = true;
    churn.join();
    EXPECT_EQ(delivered, kPosters * kPosts);
}
