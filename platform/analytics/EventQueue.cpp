#include "platform/analytics/EventQueue.h"

#include "platform/core/PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace platform::analytics {

EventQueue::EventQueue(const QString &databasePath)
{
    // The requests carry the customer's partner reference: the queue is the user's alone. A folder
    // that cannot be made private (a link the user made) still serves; the file must be private.
    if (databasePath != QLatin1String(inMemory)) {
        QString reason;
        if (!makePrivateFolder(QFileInfo(databasePath).absolutePath(), &reason))
            qWarning("analytics: %s", qPrintable(reason));
        if (!makePrivateDatabaseFile(databasePath, &reason))
            throw SQLite::Exception(reason.toStdString(), SQLITE_CANTOPEN);
    }
    m_database = std::make_unique<SQLite::Database>(databasePath.toStdString(),
                                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    m_database->setBusyTimeout(5000);
    m_database->exec("PRAGMA journal_mode=WAL");
    // Events are queued on the main thread, the app's start among them: a commit writes the log
    // without waiting for the disk, which it reaches at the log's next checkpoint. A crash of the
    // app loses nothing; only a crash of the whole machine can lose the last events.
    m_database->exec("PRAGMA synchronous=NORMAL");
    m_database->exec("CREATE TABLE IF NOT EXISTS tracking_requests ("
                     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "request TEXT NOT NULL, "
                     "created_at INTEGER NOT NULL)");
}

EventQueue::~EventQueue() = default;

void EventQueue::append(const QString &request)
{
    std::lock_guard lock(m_mutex);
    SQLite::Transaction transaction(*m_database);
    SQLite::Statement insert(*m_database, "INSERT INTO tracking_requests (request, created_at) VALUES (?, ?)");
    insert.bind(1, request.toStdString());
    insert.bind(2, static_cast<int64_t>(QDateTime::currentSecsSinceEpoch()));
    insert.exec();
    qint64 dropped = 0;
    if (m_limit > 0) {
        SQLite::Statement trim(*m_database, "DELETE FROM tracking_requests WHERE id IN (SELECT id FROM tracking_requests "
                                            "ORDER BY id LIMIT max(0, (SELECT COUNT(*) FROM tracking_requests) - ?))");
        trim.bind(1, static_cast<int64_t>(m_limit));
        dropped = trim.exec();
    }
    transaction.commit();
    if (dropped > 0)
        qWarning("analytics: the event queue is full (%lld events); the %lld oldest were dropped", static_cast<long long>(m_limit),
                 static_cast<long long>(dropped));
}

qint64 EventQueue::limit() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}

void EventQueue::setLimit(qint64 limit)
{
    std::lock_guard lock(m_mutex);
    m_limit = limit;
}


QList<EventQueue::Entry> EventQueue::oldest(int limit) const
{
    std::lock_guard lock(m_mutex);
    SQLite::Statement select(*m_database, "SELECT id, request, created_at FROM tracking_requests ORDER BY id LIMIT ?");
    select.bind(1, limit);
    QList<Entry> entries;
    while (select.executeStep())
        entries.append({select.getColumn(0).getInt64(), QString::fromStdString(select.getColumn(1).getString()),
                        select.getColumn(2).getInt64()});
    return entries;
}

void EventQueue::remove(const QList<qint64> &ids)
{
    std::lock_guard lock(m_mutex);
    SQLite::Transaction transaction(*m_database);
    SQLite::Statement erase(*m_database, "DELETE FROM tracking_requests WHERE id = ?");
    for (qint64 id : ids) {
        erase.bind(1, static_cast<int64_t>(id));
        erase.exec();
        erase.reset();
    }
    transaction.commit();
}

qint64 EventQueue::count() const
{
    std::lock_guard lock(m_mutex);
    SQLite::Statement select(*m_database, "SELECT COUNT(*) FROM tracking_requests");
    select.executeStep();
    return select.getColumn(0).getInt64();
}

} // namespace platform::analytics
