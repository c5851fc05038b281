/*
 * Checks how identifiers are drawn, stored and agreed on between threads, and how an instant is
 * written as ISO text in a given zone. The storage tests give each UniqueIdentifier a UserDefaults
 * on a file in a temporary folder, then compare what get() answers with the value under the
 * uniqueIdentifier key. The date test fixes one instant and varies only the zone.
 */
#include "app/shell/IsoDate.h"
#include "app/shell/UniqueIdentifier.h"

#include <platform/defaults/UserDefaults.h>

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

using namespace svk;

TEST(UniqueIdentifier, SixCharactersDrawnEvenlyFromTheAlphabet)
{
    const QString alphabet = QString::fromLatin1(UniqueIdentifier::alphabet);
    ASSERT_EQ(alphabet.size(), 62);
    QHash<QChar, int> counts;
    // Integer division gives 10333, plus 1 is 10334 identifiers: 62004 characters, or about 1000
    // for each of the 62.
    constexpr int identifiers = 62 * 1000 / 6 + 1;
    for (int i = 0; i < identifiers; ++i) {
        const QString identifier = UniqueIdentifier::generateIdentifier();
        ASSERT_EQ(identifier.size(), 6);
        for (QChar c : identifier) {
            ASSERT_TRUE(alphabet.contains(c)) << identifier.toStdString();
            ++counts[c];
        }
    }
    // About 1000 draws of each character (standard deviation about 31). A modulo-biased draw
    // gives some characters about 25 % more, which this band catches.
    EXPECT_EQ(counts.size(), 62);
    // A character that was never drawn has no entry to loop over, so the size check above has to
    // catch it. The limits lie nearly five standard deviations from 1000. A random byte modulo 62
    // would give 8 characters 5 chances in 256 instead of 4, about 1211 draws each, which is over
    // the limit.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        EXPECT_GT(it.value(), 850) << QString(it.key()).toStdString();
        EXPECT_LT(it.value(), 1150) << QString(it.key()).toStdString();
    }
}

TEST(UniqueIdentifier, MadeOnceAndKeptAcrossRestarts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.ini"));
    QString first;
    {
        // Scoped so that these defaults are destroyed before the file is opened again, which plays
        // the part of a restart.
        platform::UserDefaults defaults(file);
        UniqueIdentifier identifier(defaults);
        first = identifier.get();
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("uniqueIdentifier")), first);
        EXPECT_EQ(identifier.get(), first);
    }
    platform::UserDefaults reopened(file);
    EXPECT_EQ(UniqueIdentifier(reopened).get(), first);
}

TEST(UniqueIdentifier, StoredValueOfAnyFormIsAnsweredAsStored)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    // Twelve characters, where a generated identifier has six: a stored value is neither checked
    // against that form nor replaced.
    defaults.setString(QStringLiteral("gammel-id 42"), QStringLiteral("uniqueIdentifier"));
    EXPECT_EQ(UniqueIdentifier(defaults).get(), QStringLiteral("gammel-id 42"));
}

TEST(UniqueIdentifier, ConcurrentFirstCallsAnswerTheOneStoredIdentifier)
{
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir dir;
        platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
        UniqueIdentifier identifier(defaults);
        constexpr int threads = 8;
        std::vector<QString> answers(threads);
        // Holds the workers until all eight have arrived, so that their first calls overlap. Each
        // round needs fresh defaults, because the race exists only while nothing is stored.
        std::barrier start(threads);
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&, i] {
                start.arrive_and_wait();
                answers[size_t(i)] = identifier.get();
            });
        }
        for (auto &worker : workers)
            worker.join();
        const QString stored = defaults.stringForKey(QStringLiteral("uniqueIdentifier")).value_or(QString());
        ASSERT_EQ(stored.size(), 6);
        for (const QString &answer : answers)
            EXPECT_EQ(answer, stored);
    }
}

TEST(IsoDate, OffsetOrZ)
{
    const QDateTime instant(QDate(2016, 5, 1), QTime(12, 3, 9), Qt::UTC);
    EXPECT_EQ(Date::toISOString(instant, QTimeZone(2 * 3600)), QStringLiteral("2016-05-01T14:03:09+02:00"));
    EXPECT_EQ(Date::toISOString(instant, QTimeZone::utc()), QStringLiteral("2016-05-01T12:03:09Z"));
    // A negative offset with minutes: 12:03:09 less 3 h 30 min is 08:33:09.
    EXPECT_EQ(Date::toISOString(instant, QTimeZone(-(3 * 3600 + 30 * 60))), QStringLiteral("2016-05-01T08:33:09-03:30"));
    // Summer time of the zone counts.
    EXPECT_EQ(Date::toISOString(instant, QTimeZone("Europe/Oslo")), QStringLiteral("2016-05-01T14:03:09+02:00"));
    EXPECT_EQ(QString::fromLatin1(Date::dateFormat), QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"));
}
