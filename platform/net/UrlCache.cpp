/*
 * Keeps GET answers in a memory index and, given a disk capacity, as one file per address,
 * dropping the least recently used of each store when its budget is exceeded. A lookup tries
 * memory, then reads the file and copies the answer up into memory. A store replaces what both
 * held for the address and writes a file only under the Allowed policy. The constructor rebuilds
 * the disk index from the heads of the files it finds. One mutex guards both indexes and the drop
 * counter; capacities, path and rule are set by the constructor and read without it.
 */
#include "platform/net/UrlCache.h"

#include "platform/core/PrivateFiles.h"
#include "platform/net/EncodedUrl.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

constexpr quint32 kFileMagic = 0x53564b43; // "SVKC"
// Raise this when the layout written by serialise() changes: readHead() then refuses older files
// and scanDisk() deletes them at the next start.
constexpr quint16 kFileVersion = 1;

std::optional<QString> keyFor(const UrlRequest &request)
{
    if (request.httpMethod.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0 || !request.url.isValid())
        return std::nullopt;
    const QByteArray encoded = netdetail::encodedUrl(request.url.hasFragment() ? request.url.adjusted(QUrl::RemoveFragment)
                                                                               : request.url);
    return QString::fromLatin1(encoded);
}

// An estimate for the memory budget only; the disk store counts file sizes. A body of 1000 bytes,
// an address of 30 and one field "ETag" with a value of 6 characters cost 1000 + 30 + 64 + (4 + 6
// + 4) = 1108.
qint64 costOf(const CachedUrlResponse &entry)
{
    qint64 cost = entry.data.size() + netdetail::encodedUrl(entry.response.url).size() + 64;
    for (const auto &field : entry.response.allHeaderFields.fields())
        cost += field.first.size() + field.second.size() + 4;
    return cost;
}

bool setsCookie(const HttpHeaders &headers)
{
    return headers.contains(QStringLiteral("Set-Cookie")) || headers.contains(QStringLiteral("Set-Cookie2"));
}

// The stricter of two policies: NotAllowed over AllowedInMemoryOnly over Allowed.
UrlCacheStoragePolicy stricter(UrlCacheStoragePolicy a, UrlCacheStoragePolicy b)
{
    // Relies on the raw values rising with strictness.
    return rawValue(a) >= rawValue(b) ? a : b;
}

// The disk copy: the answer without the cookies it set.
QByteArray serialise(const QString &key, const CachedUrlResponse &entry)
{
    HttpHeaders headers = entry.response.allHeaderFields;
    headers.remove(QStringLiteral("Set-Cookie"));
    headers.remove(QStringLiteral("Set-Cookie2"));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding whatever Qt runs the app; deserialise() and scanDisk() must set the same
    // version to read these bytes. The field order, too, must match readHead() and then
    // deserialise().
    out.setVersion(QDataStream::Qt_6_4);
    out << kFileMagic << kFileVersion << key << entry.response.url << qint32(entry.response.statusCode);
    // Counted after the cookie fields are gone, so it equals the number of pairs that follow.
    out << qint32(headers.size());
    for (const auto &field : headers.fields())
        out << field.first << field.second;
    out << entry.data << qint32(rawValue(entry.storagePolicy)) << entry.storedAt;
    return bytes;
}

// The head of a file as far as the headers; none when it is not one of ours.
struct FileHead {
    QString key;
    HttpResponse response;
};
std::optional<FileHead> readHead(QDataStream &in)
{
    quint32 magic = 0;
    quint16 version = 0;
    FileHead head;
    QUrl url;
    qint32 status = 0;
    qint32 headerCount = 0;
    in >> magic >> version >> head.key;
    if (magic != kFileMagic || version != kFileVersion)
        return std::nullopt;
    in >> url >> status >> headerCount;
    // A damaged count must not drive the loop below; the bound also applies before the stream's
    // status is looked at.
    if (headerCount < 0 || headerCount > 10000)
        return std::nullopt;
    HttpHeaders headers;
    for (qint32 i = 0; i < headerCount; ++i) {
        QString name;
        QString value;
        in >> name >> value;
        headers.add(name, value);
    }
    // One check is enough for all the reads above: a QDataStream keeps its first error, and reads
    // past the end set it.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    head.response = HttpResponse(url, status, headers);
    return head;
}

std::optional<CachedUrlResponse> deserialise(const QByteArray &bytes, const QString &expectedKey)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    const std::optional<FileHead> head = readHead(in);
    // The file must name the very address asked for, not merely sit under its file name.
    if (!head || head->key != expectedKey)
        return std::nullopt;
    CachedUrlResponse entry;
    qint32 policy = 0;
    in >> entry.data >> policy >> entry.storedAt;
    // Catches a file cut short in its body, which scanDisk() cannot notice because it reads no
    // further than the head.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    entry.response = head->response;
    entry.storagePolicy = urlCacheStoragePolicyFromRawValue(policy).value_or(UrlCacheStoragePolicy::Allowed);
    return entry;
}

} // namespace

// Named rather than anonymous: the cache's Private, of external linkage, holds two.
namespace urlcachedetail {

// Least recently used first out; both stores share the bookkeeping.
template <class Value>
class LruIndex {
public:
    struct Item {
        QString key;
        Value value;
        qint64 cost = 0;
    };

    // Not a pure lookup: it moves the item to the back, so even readers need the cache's lock.
    // Splicing leaves list iterators valid, so the map needs no update. The pointer holds until
    // that item is removed.
    Item *find(const QString &key)
    {
        const auto found = m_map.find(key);
        if (found == m_map.end())
            return nullptr;
        m_items.splice(m_items.end(), m_items, found->second); // most recent at the back
        return &*found->second;
    }
    void insert(const QString &key, Value value, qint64 cost)
    {
        // Takes an earlier item's cost out of the usage first, so a replaced key is not counted
        // twice.
        remove(key);
        m_items.push_back({key, std::move(value), cost});
        m_map[key] = std::prev(m_items.end());
        m_usage += cost;
    }
    bool remove(const QString &key)
    {
        const auto found = m_map.find(key);
        if (found == m_map.end())
            return false;
        m_usage -= found->second->cost;
        // `key` may refer to the key inside this very item, as when trimTo() calls, so it must not
        // be used after this line; the map entry is erased by iterator.
        m_items.erase(found->second);
        m_map.erase(found);
        return true;
    }
    // Drops the oldest items until the usage fits; returns their keys.
    QList<QString> trimTo(qint64 capacity)
    {
        QList<QString> dropped;
        // With costs 40, 30 and 50, oldest first, and a capacity of 80, the usage of 120 falls to
        // 80 after one drop and the loop stops, as an exact fit may stay.
        while (m_usage > capacity && !m_items.empty()) {
            dropped.append(m_items.front().key);
            remove(m_items.front().key);
        }
        return dropped;
    }
    template <class Predicate>
    void removeIf(Predicate predicate)
    {
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (!predicate(it->value)) {
                ++it;
                continue;
            }
            m_usage -= it->cost;
            // Before the list erase, which destroys the key used here. The items that stay keep
            // their order.
            m_map.erase(it->key);
            it = m_items.erase(it);
        }
    }
    void clear()
    {
        m_items.clear();
        m_map.clear();
        m_usage = 0;
    }
    qint64 usage() const { return m_usage; }

private:
    std::list<Item> m_items;
    std::unordered_map<QString, typename std::list<Item>::iterator> m_map;
    qint64 m_usage = 0;
};

} // namespace urlcachedetail

namespace {

// Returns a reference so that setShared() can replace the pointer in place; callers hold
// g_sharedMutex while they use it.
std::shared_ptr<UrlCache> &sharedSlot()
{
    static std::shared_ptr<UrlCache> cache = std::make_shared<UrlCache>(512 * 1024, 0);
    return cache;
}
std::mutex g_sharedMutex;

} // namespace

struct UrlCache::Private {
    qint64 memoryCapacity = 0;
    qint64 diskCapacity = 0;
    QString diskPath;
    StorageRule rule;
    mutable std::mutex mutex;
    mutable urlcachedetail::LruIndex<CachedUrlResponse> memory;
    mutable urlcachedetail::LruIndex<QString> disk; // value: file name
    quint64 memoryDrops = 0;                        // under mutex

    // The digest gives a name of fixed length and plain characters for an address of whatever
    // length: 64 hex digits and ".cache". Being computed from the key, it also lets scanDisk()
    // check that a file belongs under its name.
    static QString fileNameFor(const QString &key)
    {
        return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
               + QStringLiteral(".cache");
    }

    // For keys that trimTo() has already taken out of the index; this deletes only the files.
    void removeDiskFiles(const QList<QString> &keys) const
    {
        for (const auto &key : keys)
            QFile::remove(diskPath + QLatin1Char('/') + fileNameFor(key));
    }

    // What an earlier version wrote may stay only as this one would write it.
    bool mayStayOnDisk(const FileHead &head) const
    {
        if (setsCookie(head.response.allHeaderFields))
            return false;
        // The key holds just the address, so the rule sees none of the original request's headers
        // here. AllowedInMemoryOnly also rules the file out.
        return !rule || rule(UrlRequest(QUrl::fromEncoded(head.key.toLatin1())), head.response) == UrlCacheStoragePolicy::Allowed;
    }

    // Reads the folder once at start: each file names its own key, and the oldest files go first.
    void scanDisk()
    {
        if (diskCapacity <= 0 || diskPath.isEmpty())
            return;
        QDir dir(diskPath);
        // The temporary of a write that a killed process never renamed; one of this moment may be
        // another cache's write under way.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.cache.??????")}, QDir::Files)) {
            if (info.lastModified().secsTo(now) > 60)
                QFile::remove(info.absoluteFilePath());
        }
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*.cache")}, QDir::Files, QDir::Time | QDir::Reversed);
        // Oldest first, so the newest files end at the back of the index and trimTo() drops the
        // oldest. The order comes from the modification time; a lookup only reads a file, so uses
        // in an earlier run do not count.
        for (const QFileInfo &info : files) {
            QFile file(info.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QDataStream in(&file);
            in.setVersion(QDataStream::Qt_6_4);
            const std::optional<FileHead> head = readHead(in);
            if (!head || fileNameFor(head->key) != info.fileName() || !mayStayOnDisk(*head)) {
                file.remove();
                continue;
            }
            disk.insert(head->key, info.fileName(), info.size());
        }
        // Needed when the folder holds more than this capacity, for instance after it was lowered.
        removeDiskFiles(disk.trimTo(diskCapacity));
    }
};

std::shared_ptr<UrlCache> UrlCache::shared()
{
    std::lock_guard lock(g_sharedMutex);
    return sharedSlot();
}

void UrlCache::setShared(std::shared_ptr<UrlCache> cache)
{
    std::lock_guard lock(g_sharedMutex);
    // A null pointer is ignored, so shared() always has a cache to return. Holders of the previous
    // one keep it alive.
    if (cache)
        sharedSlot() = std::move(cache);
}

UrlCache::UrlCache(qint64 memoryCapacity, qint64 diskCapacity, QString diskPath, StorageRule rule)
    : d(std::make_unique<Private>())
{
    // Set before scanDisk(), which asks the rule about the files it finds. The scan takes no lock,
    // as no other thread can know the object yet.
    d->rule = std::move(rule);
    d->memoryCapacity = std::max<qint64>(0, memoryCapacity);
    d->diskCapacity = std::max<qint64>(0, diskCapacity);
    if (diskPath.isEmpty() && d->diskCapacity > 0)
        diskPath = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/UrlCache");
    d->diskPath = diskPath;
    if (d->diskCapacity > 0)
        makePrivateFolder(d->diskPath);
    d->scanDisk();
}

UrlCache::~UrlCache() = default;

// Returns what is stored without judging its age; freshness is the caller's to check. The file is
// read under the lock, so other calls wait for it.
std::optional<CachedUrlResponse> UrlCache::cachedResponseForRequest(const UrlRequest &request) const
{
    const auto key = keyFor(request);
    if (!key)
        return std::nullopt;
    std::lock_guard lock(d->mutex);
    auto *onDisk = d->disk.find(*key); // a use counts for both stores
    if (auto *item = d->memory.find(*key))
        return item->value;
    auto *item = onDisk;
    if (!item)
        return std::nullopt;
    QFile file(d->diskPath + QLatin1Char('/') + item->value);
    std::optional<CachedUrlResponse> entry;
    if (file.open(QIODevice::ReadOnly))
        entry = deserialise(file.readAll(), *key);
    // A file that is gone, unreadable or damaged counts as a miss, and its index entry goes too,
    // so that the next lookup does not try it again.
    if (!entry) {
        d->disk.remove(*key);
        file.remove();
        return std::nullopt;
    }
    // Kept in memory too for the next reader, when it fits.
    const qint64 cost = costOf(*entry);
    if (cost <= d->memoryCapacity) {
        d->memory.insert(*key, *entry, cost);
        d->memory.trimTo(d->memoryCapacity);
    }
    return entry;
}

void UrlCache::storeCachedResponse(const CachedUrlResponse &offered, const UrlRequest &request, std::optional<quint64> begunAt)
{
    if (offered.storagePolicy == UrlCacheStoragePolicy::NotAllowed)
        return;
    const auto key = keyFor(request);
    if (!key)
        return;
    CachedUrlResponse cachedResponse = offered;
    // Asked before the lock is taken: the mutex is not recursive, so a rule that called back into
    // this cache under it would deadlock. The result is stored with the answer, and
    // removeMemoryOnlyCachedResponses() later goes by it.
    if (d->rule)
        cachedResponse.storagePolicy = stricter(offered.storagePolicy, d->rule(request, offered.response));
    if (cachedResponse.storagePolicy == UrlCacheStoragePolicy::NotAllowed)
        return;
    const qint64 cost = costOf(cachedResponse);
    // Held from the drop check to the end, so no drop can come between the check and the insert.
    // An answer begun at count 2 and finished at count 3 is refused if it is memory-only, but kept
    // if it is Allowed.
    std::lock_guard lock(d->mutex);
    // Begun before the last drop: the drop (a sign-out) ended what the answer was asked in, and it
    // must not come back in after it, however late it completes.
    if (begunAt && *begunAt != d->memoryDrops && cachedResponse.storagePolicy == UrlCacheStoragePolicy::AllowedInMemoryOnly)
        return;
    // Removed even when the new answer is too big for memory, or the older one would go on being
    // served.
    d->memory.remove(*key);
    if (cost <= d->memoryCapacity) {
        d->memory.insert(*key, cachedResponse, cost);
        d->memory.trimTo(d->memoryCapacity);
    }
    // The old file goes before the new policy and size are looked at, so an answer that stays off
    // the disk, or a write that fails, leaves no outdated copy behind.
    if (d->disk.remove(*key))
        QFile::remove(d->diskPath + QLatin1Char('/') + Private::fileNameFor(*key));
    if (cachedResponse.storagePolicy != UrlCacheStoragePolicy::Allowed || d->diskCapacity <= 0)
        return;
    const QByteArray bytes = serialise(*key, cachedResponse);
    if (bytes.size() > d->diskCapacity)
        return;
    const QString fileName = Private::fileNameFor(*key);
    if (!writePrivateFileAtomically(d->diskPath + QLatin1Char('/') + fileName, bytes))
        return;
    // Indexed only once the file is written. The new item is the most recent and fits the capacity
    // by itself, so the trim below drops others, not this one.
    d->disk.insert(*key, fileName, bytes.size());
    d->removeDiskFiles(d->disk.trimTo(d->diskCapacity));
}

void UrlCache::removeCachedResponseForRequest(const UrlRequest &request)
{
    const auto key = keyFor(request);
    if (!key)
        return;
    std::lock_guard lock(d->mutex);
    d->memory.remove(*key);
    if (d->disk.remove(*key))
        QFile::remove(d->diskPath + QLatin1Char('/') + Private::fileNameFor(*key));
}

void UrlCache::removeAllCachedResponses()
{
    std::lock_guard lock(d->mutex);
    ++d->memoryDrops;
    d->memory.clear();
    d->disk.clear();
    if (d->diskCapacity > 0) {
        QDir dir(d->diskPath);
        // Goes by the folder rather than the index, so files the index does not know, such as ones
        // that could not be opened at the scan, are deleted too.
        for (const QString &name : dir.entryList({QStringLiteral("*.cache")}, QDir::Files))
            dir.remove(name);
    }
}

void UrlCache::removeMemoryOnlyCachedResponses()
{
    std::lock_guard lock(d->mutex);
    // Counts even when nothing is dropped: loads under way may still bring an answer that belongs
    // to the time before.
    ++d->memoryDrops;
    d->memory.removeIf(
        [](const CachedUrlResponse &entry) { return entry.storagePolicy == UrlCacheStoragePolicy::AllowedInMemoryOnly; });
}

quint64 UrlCache::memoryDrops() const
{
    std::lock_guard lock(d->mutex);
    return d->memoryDrops;
}

// Read without the lock, as the value does not change after construction.
qint64 UrlCache::memoryCapacity() const
{
    return d->memoryCapacity;
}

qint64 UrlCache::diskCapacity() const
{
    return d->diskCapacity;
}

qint64 UrlCache::currentMemoryUsage() const
{
    std::lock_guard lock(d->mutex);
    return d->memory.usage();
}

qint64 UrlCache::currentDiskUsage() const
{
    std::lock_guard lock(d->mutex);
    return d->disk.usage();
}

QString UrlCache::diskPath() const
{
    return d->diskPath;
}

} // namespace platform
