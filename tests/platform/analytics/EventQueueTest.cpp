/*
 * Checks two halves of analytics: a queue that keeps request strings in an SQLite file, and the
 * functions that build those strings. An event becomes a parameter map, the map becomes a query
 * string, and the queue stores such a string with an id and a creation time. On sending, the
 * creation time may be added to a request, and several requests are joined into one JSON body. The
 * queue tests use temporary folders, while the request tests compare plain values and need no
 * file.
 */
#include <platform/analytics/EventQueue.h>
#include <platform/analytics/TrackingRequest.h>

#include <QtPrinters.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace platform::analytics;

TEST(EventQueue, KeepsRequestsInOrderAcrossReopening)
{
    QTemporaryDir dir;
    // The fresh temporary folder has no "data" folder in it, so opening the queue has to create
    // that as well as the file.
    const QString path = dir.filePath(QStringLiteral("data/analytics.sqlite"));
    {
        // The inner scope destroys this queue before the next one opens the same path, so the
        // later count can only come from what reached the disk.
        EventQueue queue(path);
        // The quote and the SQL after it would end a string literal if the request were pasted
        // into a statement. Getting the text back whole shows that it is stored as a value.
        for (int i = 0; i < 5; ++i)
            queue.append(QStringLiteral("?n=%1&tekst=%C3%A6'); DROP TABLE tracking_requests;--").arg(i));
        EXPECT_EQ(queue.count(), 5);
    }
    EventQueue reopened(path);
    ASSERT_EQ(reopened.count(), 5);
    const auto firstThree = reopened.oldest(3);
    ASSERT_EQ(firstThree.size(), 3);
    EXPECT_TRUE(firstThree.at(0).request.startsWith(QStringLiteral("?n=0&")));
    EXPECT_TRUE(firstThree.at(2).request.startsWith(QStringLiteral("?n=2&")));
    EXPECT_TRUE(firstThree.at(0).request.endsWith(QStringLiteral("DROP TABLE tracking_requests;--")));
    // Creation times are in whole seconds since the epoch, and five seconds of slack allow for a
    // slow run.
    EXPECT_LE(std::abs(firstThree.at(0).createdAt - QDateTime::currentSecsSinceEpoch()), 5);

    // Rows are removed by the ids that oldest() returned, not by position. With 0, 1 and 2 gone, 3
    // is the oldest and 4 the only other one left.
    reopened.remove({firstThree.at(0).id, firstThree.at(1).id, firstThree.at(2).id});
    const auto rest = reopened.oldest(10);
    ASSERT_EQ(rest.size(), 2);
    EXPECT_TRUE(rest.at(0).request.startsWith(QStringLiteral("?n=3&")));
    reopened.append(QStringLiteral("?n=5"));
    EXPECT_EQ(reopened.oldest(10).last().request, QStringLiteral("?n=5"));
}

TEST(TrackingRequest, EventsAsTrackingApiRequests)
{
    const TrackingEvent view{QStringLiteral("/solvarkin/bil/forside"), QStringLiteral("Forside bil"),
                             QStringLiteral("view"), Parameters{{"wa_app", "app"}, {"idsite", "999"}}};
    const Parameters screen = TrackingRequest::screenView(QStringLiteral("3"), view, QStringLiteral("forside"));
    EXPECT_EQ(screen.value("idsite"), "3"); // a custom parameter cannot move the event to another site
    EXPECT_EQ(screen.value("rec"), "1");
    EXPECT_EQ(screen.value("url"), "app://solvarkin/solvarkin/bil/forside");
    EXPECT_EQ(screen.value("action_name"), "Forside bil");
    EXPECT_EQ(screen.value("content_group"), "forside");
    EXPECT_EQ(screen.value("wa_app"), "app");
    EXPECT_FALSE(screen.contains("e_c"));

    // The event_type parameter supplies the category (e_c), the path the action (e_a) and the
    // title the name (e_n). The empty type plays no part in the values checked here.
    const TrackingEvent error{QStringLiteral("/solvarkin/error/DB01"), QStringLiteral("Error DB01"), QString(),
                              Parameters{{"event_type", "ERROR_DB01"}}};
    const Parameters custom = TrackingRequest::customEvent(QStringLiteral("3"), error);
    EXPECT_EQ(custom.value("e_c"), "ERROR_DB01");
    EXPECT_EQ(custom.value("e_a"), "/solvarkin/error/DB01");
    EXPECT_EQ(custom.value("e_n"), "Error DB01");
    EXPECT_FALSE(custom.contains("action_name"));

    const Parameters start = TrackingRequest::applicationEvent(
        QStringLiteral("3"), TrackingRequest::ApplicationEvent::Background, QStringLiteral("Solvarkin"),
        Parameters{{"wa_sta", "0"}, {"cdt", "1"}});
    EXPECT_FALSE(start.contains("cdt")); // the request time is the queue's to set
    EXPECT_EQ(start.value("e_c"), "application");
    EXPECT_EQ(start.value("e_a"), "background");
    EXPECT_EQ(start.value("e_n"), "Solvarkin");
    EXPECT_EQ(start.value("wa_sta"), "0");
}

TEST(TrackingRequest, RequestTimeOnlyWhileTheServiceTakesItWithoutToken)
{
    // A fixed time keeps the sums exact: 22 hours are 79200 seconds, giving 1699920800, which is
    // still sent. At 25 hours the time is left out but the request itself is kept. The exact limit
    // between the two is not pinned here.
    const qint64 now = 1700000000;
    EXPECT_EQ(TrackingRequest::withTime("?rec=1", now - 60, now), "?rec=1&cdt=1699999940");
    EXPECT_EQ(TrackingRequest::withTime("?rec=1", now - 22 * 3600, now), "?rec=1&cdt=1699920800");
    EXPECT_EQ(TrackingRequest::withTime("?rec=1", now - 25 * 3600, now), "?rec=1");
    EXPECT_EQ(TrackingRequest::withTime("?rec=1", now + 60, now), "?rec=1"); // clock moved back
}

TEST(TrackingRequest, QueryStringAndBulkBody)
{
    // Both a key and a value contain characters that separate query items. Unless they are
    // percent-encoded, "a&b=c" would split into another item, and the count of three below would
    // fail.
    const Parameters parameters{{"wa_error", "DB01_a&b=c d/æ"}, {"k&y", "1"}, {"idsite", "1"}};
    const QString query = TrackingRequest::queryString(parameters);
    ASSERT_TRUE(query.startsWith(QLatin1Char('?')));
    const QUrlQuery decoded(query.mid(1));
    EXPECT_EQ(decoded.queryItems(QUrl::FullyDecoded).size(), 3);
    EXPECT_EQ(decoded.queryItemValue(QStringLiteral("wa_error"), QUrl::FullyDecoded), "DB01_a&b=c d/æ");
    EXPECT_EQ(decoded.queryItemValue(QStringLiteral("k&y"), QUrl::FullyDecoded), "1");

    // The body holds the query strings unchanged, with their leading question mark, in the array
    // "requests".
    const QJsonObject body = QJsonDocument::fromJson(TrackingRequest::bulkBody({query, QStringLiteral("?rec=1")})).object();
    const QJsonArray requests = body.value(QStringLiteral("requests")).toArray();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).toString(), query);
}

TEST(EventQueue, ABoundDropsTheOldestFirst)
{
    QTemporaryDir dir;
    EventQueue queue(dir.filePath(QStringLiteral("analytics.sqlite")));
    EXPECT_EQ(queue.limit(), EventQueue::DEFAULT_LIMIT);
    // Eight appends against a bound of five drop 0, 1 and 2, so 3 to 7 remain in order.
    queue.setLimit(5);
    for (int i = 0; i < 8; ++i)
        queue.append(QStringLiteral("?n=%1").arg(i));
    ASSERT_EQ(queue.count(), 5);
    const auto kept = queue.oldest(10);
    EXPECT_EQ(kept.first().request, QStringLiteral("?n=3"));
    EXPECT_EQ(kept.last().request, QStringLiteral("?n=7"));

    // Zero lifts the bound instead of emptying the queue: the five kept requests and four new ones
    // make nine.
    queue.setLimit(0); // no bound
    for (int i = 8; i < 12; ++i)
        queue.append(QStringLiteral("?n=%1").arg(i));
    EXPECT_EQ(queue.count(), 9);
}
