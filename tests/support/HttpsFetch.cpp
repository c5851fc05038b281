#include "HttpsFetch.h"

#include <curl/curl.h>

namespace testsupport {

namespace {
size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}
} // namespace

FetchResult httpsFetch(const QString &url, const QString &caFile, const char *method, const QByteArray &body,
                       const QByteArray &contentType)
{
    FetchResult result;
    CURL *curl = curl_easy_init();
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caBytes = caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caBytes.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    if (!body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_slist *headers = nullptr;
    if (!contentType.isEmpty())
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    result.curlCode = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.error = error;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return result;
}

} // namespace testsupport
