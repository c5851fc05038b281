#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

namespace testsupport {

// A bare HTTPS request for tests that must not depend on the code under test.
struct FetchResult {
    int curlCode = -1;   // CURLE_OK is 0
    long status = 0;
    QByteArray body;
    std::string error;
    // The answer's header lines ("Name: value"), without the status line.
    QList<QByteArray> headers;

    // The values of the answer's headers of this name (any case).
    QList<QByteArray> headerValues(const QByteArray &name) const;
};

FetchResult httpsFetch(const QString &url, const QString &caFile, const char *method = "GET",
                       const QByteArray &body = {}, const QByteArray &contentType = {});
// The same with request header lines of the caller's ("Name: value").
FetchResult httpsFetch(const QString &url, const QString &caFile, const char *method, const QList<QByteArray> &headerLines);

} // namespace testsupport
