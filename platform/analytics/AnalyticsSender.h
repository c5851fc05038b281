#pragma once

#include <QByteArray>
#include <QUrl>

namespace platform::analytics {

// Carries one bulk request to the service. Called on the collector's own thread; may block.
class AnalyticsSender {
public:
    enum class Outcome {
        Accepted, // the service took the batch
        Rejected, // the service refused the batch itself (a client error): sending it again cannot help
        Failed,   // no answer, or the service could not take it now: send again later
    };

    virtual ~AnalyticsSender() = default;
    virtual Outcome send(const QUrl &endpoint, const QByteArray &jsonBody) = 0;

    // How an HTTP status maps onto an outcome; 0 stands for no response at all.
    static Outcome outcomeForStatus(long status)
    {
        if (status >= 200 && status < 300)
            return Outcome::Accepted;
        if (status >= 400 && status < 500 && status != 408 && status != 429)
            return Outcome::Rejected;
        return Outcome::Failed;
    }
};

} // namespace platform::analytics
