#pragma once

#include "ClaimKit/core/PlatformError.h"
#include "ClaimKit/core/URLRequest.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace ck {

// A started transfer; cancel() ends it with a Cancelled error.
class DataTask {
public:
    virtual ~DataTask() = default;
    virtual void cancel() = 0;
};

// What the request layer needs of an HTTP session: a data task whose completion runs on the
// session's own serial queue with the body (absent when none arrived), the answer's head and the
// transport error, each optional.
class URLSession {
public:
    using DataTaskCompletion = std::function<void(std::optional<QByteArray> data,
                                                  std::optional<HTTPURLResponse> response,
                                                  std::optional<PlatformError> error)>;
    virtual ~URLSession() = default;
    virtual std::shared_ptr<DataTask> dataTask(const URLRequest &request, DataTaskCompletion completion) = 0;
};

} // namespace ck
