#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <mutex>

namespace SQLite {
class Database;
}

namespace platform::analytics {

// The tracking requests not yet accepted by the service, oldest first, in a SQLite file so that they
// survive a restart and a time without network. Safe to use from several threads.
class EventQueue {
public:
    struct Entry {
        qint64 id = 0;
        QString request;
        qint64 createdAt = 0; // seconds since 1970
    };

    // Opens (and creates) the database file; its folder is created when missing. Throws
    // SQLite::Exception when the file cannot serve, as the other operations do on failure.
    explicit EventQueue(const QString &databasePath);

    // The path of a queue that lives in memory only, for the life of the object.
    static constexpr char inMemory[] = ":memory:";
    ~EventQueue();

    // Adds the request; when the queue then holds more than limit() requests, the oldest go, and
    // the drop is logged, so that a long time offline cannot fill the disk.
    void append(const QString &request);
    QList<Entry> oldest(int limit) const;
    // Removes the entries with these ids, all or none.
    void remove(const QList<qint64> &ids);
    qint64 count() const;

    // The most requests kept (DEFAULT_LIMIT unless set; the collector sets its configuration's
    // queue limit, the app's setting); 0: no bound.
    static constexpr qint64 DEFAULT_LIMIT = 10000;
    qint64 limit() const;
    void setLimit(qint64 limit);

private:
    std::unique_ptr<SQLite::Database> m_database;
    mutable std::mutex m_mutex;
    qint64 m_limit = DEFAULT_LIMIT;
};

} // namespace platform::analytics
