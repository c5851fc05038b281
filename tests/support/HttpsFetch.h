#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace testsupport {

// A bare HTTPS request for tests that must not depend on the code under test.
struct FetchResult {
    int curlCode = -1;   // CURLE_OK is 0
    long status = 0;
    QByteArray body;
    std::string error;
};

FetchResult httpsFetch(const QString &url, const QString &caFile, const char *method = "GET",
                       const QByteArray &body = {}, const QByteArray &contentType = {});

} // namespace testsupport
