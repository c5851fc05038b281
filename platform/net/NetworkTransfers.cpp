// A transfer's part of the network loop: its easy handle set up from the request, libcurl's
// callbacks while it runs, its completion, and the time limits checked each round.

#include "platform/net/NetworkThreadPrivate.h"

#include "platform/net/CurlErrors.h"
#include "platform/net/EncodedUrl.h"
#include "platform/net/ResponseHeadReader.h"

#include <platform/core/DevelopmentOverrides.h>

#include <openssl/x509_vfy.h>

namespace platform::netdetail {

namespace {

// libcurl calls this with one header line at a time. Returning anything but the given length makes
// it fail the transfer; complete() then finds the reason in the flags left on the Transfer.
size_t onHeader(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    const size_t length = size * count;
    transfer->lastActivity = Clock::now();
    // The speed window opens with the first header line. windowStartBytes is still 0, so the
    // head's own bytes count towards the speed.
    if (!transfer->answerStarted) {
        transfer->answerStarted = true;
        transfer->windowStart = transfer->lastActivity;
    }
    transfer->answerBytes += qint64(length);
    if (transfer->headDelivered)
        return length; // trailers
    switch (transfer->head.read(QByteArrayView(buffer, qsizetype(length)))) {
    case ResponseHeadReader::Step::NeedsMore:
        return length;
    // A short count stops the transfer; complete() asks the reader itself whether the head was too
    // large.
    case ResponseHeadReader::Step::TooLarge:
        return 0;
    case ResponseHeadReader::Step::Ended:
        break;
    }
    const qint64 limit = transfer->request.maximumBodyBytes;
    // An answer to HEAD may announce the length of a body that does not follow, so its
    // Content-Length is not held against the limit.
    if (limit > 0 && transfer->request.method.toUpper() != "HEAD") {
        const std::optional<qint64> announced = transfer->head.contentLength();
        // This is the length as sent, while onData() counts the bytes it is handed after decoding.
        // With a limit of 1000, a compressed answer announcing 800 passes here and can still be
        // refused there.
        if (announced && *announced > limit) {
            // Refused before a byte of it is read.
            transfer->tooLarge = true;
            return 0;
        }
    }
    // From here on onData() accepts the body, and further header lines count as trailers that the
    // handler does not see.
    transfer->headDelivered = true;
    transfer->handler->transferDidReceiveHead(transfer->head.statusCode(), transfer->head.headers());
    return length;
}

size_t onData(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    const size_t length = size * count;
    transfer->lastActivity = Clock::now();
    if (!transfer->headDelivered) {
        // A head that never ended with a blank line (HTTP/0.9 and the like) is no valid answer.
        return CURL_WRITEFUNC_ERROR;
    }
    // Two counts: answerBytes (head and body) feeds the speed check, bodyBytes the size limit.
    transfer->answerBytes += qint64(length);
    transfer->bodyBytes += qint64(length);
    const qint64 limit = transfer->request.maximumBodyBytes;
    // Exactly the limit is allowed: with 1000, pieces of 600 and 400 pass, and one more byte
    // fails. The piece that crosses the limit is not handed on, though the handler may already
    // have had earlier ones.
    if (limit > 0 && transfer->bodyBytes > limit) {
        transfer->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->handler->transferDidReceiveData(buffer, length);
    return length;
}

// libcurl calls this even when nothing moves, so only changed counts renew lastActivity. Uploaded
// bytes count too: a long upload is not idle just because the answer has not begun. Returning 0
// lets the transfer go on.
int onProgress(void *userdata, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    if (downloaded != transfer->lastDownloaded || uploaded != transfer->lastUploaded) {
        transfer->lastDownloaded = downloaded;
        transfer->lastUploaded = uploaded;
        transfer->lastActivity = Clock::now();
    }
    return 0;
}

} // namespace

CURL *NetworkThread::Private::takeHandle()
{
    if (idleHandles.empty())
        return curl_easy_init();
    CURL *easy = idleHandles.back();
    idleHandles.pop_back();
    // The handle still carries the former transfer's options, among them pointers to its error
    // buffer, callback data and id. The reset drops them before add() sets new ones.
    curl_easy_reset(easy);
    return easy;
}

// Takes the transfer out of the multi handle and keeps its easy handle for the next one.
void NetworkThread::Private::retire(Transfer &transfer)
{
    if (!transfer.easy)
        return;
    // This must come before the Transfer is destroyed: while the handle is in the multi handle,
    // libcurl may call back with a pointer to the Transfer and read its header list and body.
    curl_multi_remove_handle(multi, transfer.easy);
    // With 16 handles kept, the next one stays in transfer.easy and ~Transfer cleans it up.
    if (idleHandles.size() < 16) {
        idleHandles.push_back(transfer.easy);
        transfer.easy = nullptr;
    }
}

// Fails transfers that went idle or ran out of time; returns how long the loop may sleep.
int NetworkThread::Private::checkTimeouts()
{
    const auto now = Clock::now();
    auto wait = std::chrono::milliseconds(1000);
    // Gathered first and completed after the loop, since erasing from the map here would
    // invalidate the iteration.
    std::vector<std::pair<quint64, QString>> expired;
    for (const auto &[id, transfer] : transfers) {
        const TransferRequest &request = transfer->request;
        const auto idleEnd = transfer->lastActivity + request.idleTimeout;
        auto end = std::min(idleEnd, request.deadline);
        if (end <= now) {
            // When both limits have passed, the deadline is the reason given.
            expired.emplace_back(id, request.deadline <= now ? QStringLiteral("the answer took too long")
                                                             : QStringLiteral("no progress in time"));
            continue;
        }
        if (transfer->answerStarted && request.minimumSpeed > 0 && request.minimumSpeedWindow.count() > 0) {
            const auto windowEnd = transfer->windowStart + request.minimumSpeedWindow;
            if (windowEnd <= now) {
                const double seconds = std::chrono::duration<double>(now - transfer->windowStart).count();
                // Measured over the time really elapsed, not the nominal window. At 1000 bytes a
                // second and a 10 s window first looked at after 10.5 s, 10500 bytes are needed;
                // 10499 fail.
                if (double(transfer->answerBytes - transfer->windowStartBytes) < request.minimumSpeed * seconds) {
                    expired.emplace_back(id, QStringLiteral("the answer came too slowly"));
                    continue;
                }
                // The next window starts now, with the present count as its base, so a fast
                // stretch earns no credit for a later slow one.
                transfer->windowStart = now;
                transfer->windowStartBytes = transfer->answerBytes;
                end = std::min(end, now + request.minimumSpeedWindow);
            } else {
                end = std::min(end, windowEnd);
            }
        }
        // Rounded up: 0.4 ms left gives 1 ms. Rounded down it would give 0, and the loop would
        // spin until the limit was reached.
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(end - now));
    }
    for (const auto &[id, reason] : expired) {
        auto found = transfers.find(id);
        if (found == transfers.end())
            continue;
        // Out of the map and the multi handle before the handler is called. The handler and URL
        // are copied because reset() destroys the Transfer that holds them.
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        transfers.erase(found);
        retire(*transfer);
        const auto handler = transfer->handler;
        const QUrl url = transfer->request.url;
        transfer.reset();
        handler->transferDidComplete(NetError(UrlErrorCode::TimedOut, url, reason));
    }
    // After a failure the loop does not sleep but starts its next round at once; otherwise it
    // sleeps 1 to 1000 ms.
    return expired.empty() ? int(std::max<qint64>(wait.count(), 1)) : 0;
}

void NetworkThread::Private::complete(quint64 id, CURLcode result)
{
    // Each way a transfer ends takes it out of the map, so an id not found has already ended and
    // its handler is not called again.
    auto found = transfers.find(id);
    if (found == transfers.end())
        return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers.erase(found);
    std::optional<NetError> error;
    if (result != CURLE_OK) {
        long verifyResult = X509_V_OK;
        // Read before retire(), which may take the easy handle away from the transfer.
        curl_easy_getinfo(transfer->easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        // The callbacks' own refusals come first: for those libcurl reports just a failed write,
        // which would hide the real reason.
        error = transfer->tooLarge
            ? NetError(UrlErrorCode::DataLengthExceedsMaximum, transfer->request.url,
                       QStringLiteral("more than %1 bytes").arg(transfer->request.maximumBodyBytes))
            : transfer->head.isTooLarge()
            ? NetError(UrlErrorCode::BadServerResponse, transfer->request.url,
                       QStringLiteral("a response head of more than %1 bytes").arg(ResponseHeadReader::kMaximumBytes))
            : errorFromCurl(result, verifyResult, transfer->request.url, transfer->errorBuffer);
    }
    retire(*transfer);
    // libcurl can report success although no complete head reached the handler; that is an error
    // here, so success implies a delivered head.
    if (!error && !transfer->headDelivered) {
        error = NetError(UrlErrorCode::BadServerResponse, transfer->request.url, QStringLiteral("no response head"));
    }
    const auto handler = transfer->handler;
    transfer.reset();
    handler->transferDidComplete(error);
}

// Runs on the network thread as the command start() posted. The handle is given raw pointers into
// the Transfer; they stay good when it moves into the map, as only the unique_ptr moves.
void NetworkThread::Private::add(quint64 id, std::unique_ptr<Transfer> transfer)
{
    transfer->id = id;
    CURL *easy = takeHandle();
    // The transfer never enters the map, so a later cancel of this id finds nothing.
    if (!easy) {
        transfer->handler->transferDidComplete(NetError(UrlErrorCode::Unknown, transfer->request.url));
        return;
    }
    transfer->easy = easy;
    const TransferRequest &request = transfer->request;
    const QByteArray url = encodedUrl(request.url);
    // libcurl copies string options, so the local may go. Lists, the body, the error buffer and
    // the callback data are not copied and must outlive the transfer's time in the multi handle.
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals, which do not suit a process with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // A redirect reaches the handler as an ordinary head with its 3xx status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Without this libcurl does not call onProgress(), and uploads would not renew lastActivity.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    // The loop reads this pointer back from a finished handle to learn which id to complete.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer->id);

    QString extraCaFile;
    if (DevelopmentOverrides::isEnabled()) {
        const auto &overrides = DevelopmentOverrides::shared();
        if (overrides.connectTo != connectToSource) {
            // Transfers still waiting may point at the old list: it stays until the end.
            if (connectTo)
                retiredLists.push_back(connectTo);
            // Starts a new list; otherwise the new mappings would be appended to the retired one.
            connectTo = nullptr;
            for (const QString &mapping : overrides.connectTo)
                connectTo = curl_slist_append(connectTo, mapping.toUtf8().constData());
            connectToSource = overrides.connectTo;
        }
        if (connectTo)
            curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
        extraCaFile = overrides.extraCaFile;
    }
    if (X509_STORE *store = trustStore.storeFor(extraCaFile)) {
        // The shared store replaces what libcurl would load for the connection.
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TrustStore::installInContext);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, store);
    }

    const QByteArray method = request.method.toUpper();
    // POST, PUT and PATCH go this way even with an empty body, so that a length of 0 is stated.
    // HEAD is tested first below, so a body given with it is not sent.
    const bool sendsBody = !request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (sendsBody) {
        // The explicit size lets the body contain zero bytes; without it libcurl would measure the
        // body as a C string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    bool hasExpect = false;
    for (const auto &[name, value] : request.headers.fields()) {
        if (name.compare(QLatin1String("Expect"), Qt::CaseInsensitive) == 0)
            hasExpect = true;
        // libcurl states the body's length itself; a second, different one would break the request.
        if (name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0)
            continue;
        // CR or LF in a name or value would smuggle another header into the request.
        if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
            || value.contains(QLatin1Char('\n')) || name.isEmpty())
            continue;
        // libcurl's notation for a header with an empty value is "Name;", whereas "Name:" would
        // remove the header.
        const QByteArray line = value.isEmpty() ? name.toLatin1() + ';' : name.toLatin1() + ": " + value.toUtf8();
        transfer->headerList = curl_slist_append(transfer->headerList, line.constData());
    }
    // An empty "Expect:" keeps libcurl from adding its own "Expect: 100-continue" and holding a
    // larger body back for the server's go-ahead.
    if (!hasExpect)
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

    // The idle time starts here: waiting for the network thread to take the command does not
    // count, but waiting for a free connection to the server does.
    transfer->lastActivity = Clock::now();
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        const auto handler = transfer->handler;
        const QUrl failedUrl = transfer->request.url;
        transfer.reset();
        handler->transferDidComplete(NetError(UrlErrorCode::Unknown, failedUrl));
        return;
    }
    transfers.emplace(id, std::move(transfer));
}

void NetworkThread::Private::remove(quint64 id)
{
    auto found = transfers.find(id);
    if (found == transfers.end())
        return;
    // Must precede the erase, whose destructor would clean up a handle still in the multi handle.
    // The handler is dropped without a completion.
    retire(*found->second);
    transfers.erase(found);
}

} // namespace platform::netdetail
