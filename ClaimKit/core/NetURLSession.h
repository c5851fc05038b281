#pragma once

#include "ClaimKit/core/URLSession.h"

#include <memory>

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"

#include <platform/net/UrlSession.h>

namespace ck {

// The request layer's session over the platform's URL session (libcurl), completions on a serial
// queue of its own.
class NetURLSession : public URLSession {
public:
    // The framework's session: the default headers, a request time-out of 180 s, and the limits of
    // JSON answers (whole-answer deadline, minimum speed, largest answer).
    static std::shared_ptr<NetURLSession> makeFrameworkSession();
    // The framework's session for photo uploads: the same, with the limits of uploads.
    static std::shared_ptr<NetURLSession> makeUploadSession();
    // The platform's default configuration with these additional headers.
    static platform::UrlSessionConfiguration sessionConfiguration(const HTTPHeaders &headers);

    explicit NetURLSession(std::shared_ptr<platform::UrlSession> session);
    std::shared_ptr<DataTask> dataTask(const URLRequest &request, DataTaskCompletion completion) override;
    std::shared_ptr<WaitingDataTask> waitingDataTask(const URLRequest &request, DataTaskCompletion completion) override;

private:
    std::shared_ptr<platform::UrlSession> m_session;
};

} // namespace ck
