/*
 * Sends one blocking HTTPS request through libcurl and gathers the answer in a FetchResult. Both
 * httpsFetch() overloads end in perform(), which makes and frees a handle of its own, so no state
 * passes from one call to the next. While curl_easy_perform() runs, libcurl calls appendBody() and
 * appendHeader(), which write straight into the result. A failed transfer is told in curlCode and
 * error.
 */
#include "HttpsFetch.h"

#include <curl/curl.h>

namespace testsupport {

namespace {
// The body comes in pieces without a closing zero byte, so each is appended by its length.
// Returning any other count would make libcurl abort the transfer.
size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// libcurl passes the status line and the closing blank line here too; the colon test drops both,
// as "HTTP/1.1 200 OK" has none.
size_t appendHeader(char *data, size_t size, size_t count, void *target)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.contains(':'))
        static_cast<QList<QByteArray> *>(target)->append(line);
    return size * count;
}

FetchResult perform(const QString &url, const QString &caFile, const char *method, const QByteArray &body,
                    const QList<QByteArray> &headerLines)
{
    FetchResult result;
    CURL *curl = curl_easy_init();
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caBytes = caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caBytes.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    // libcurl reads the body from the caller's buffer during the transfer, without a copy; the
    // explicit size lets zero bytes through.
    if (!body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_slist *headers = nullptr;
    for (const QByteArray &line : headerLines)
        headers = curl_slist_append(headers, line.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    result.curlCode = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.error = error;
    curl_easy_cleanup(curl);
    // The handle refers to this list, so it is freed after the handle.
    curl_slist_free_all(headers);
    return result;
}
} // namespace

// Splits at the first colon, so a value may hold colons itself; a repeated header gives one value
// per line, in order of arrival.
QList<QByteArray> FetchResult::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const QByteArray &line : headers) {
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            values.append(line.mid(colon + 1).trimmed());
    }
    return values;
}

FetchResult httpsFetch(const QString &url, const QString &caFile, const char *method, const QByteArray &body,
                       const QByteArray &contentType)
{
    QList<QByteArray> headerLines;
    if (!contentType.isEmpty())
        headerLines.append("Content-Type: " + contentType);
    return perform(url, caFile, method, body, headerLines);
}

FetchResult httpsFetch(const QString &url, const QString &caFile, const char *method, const QList<QByteArray> &headerLines)
{
    return perform(url, caFile, method, {}, headerLines);
}

} // namespace testsupport
