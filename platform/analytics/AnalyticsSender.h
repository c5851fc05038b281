#pragma once

#include <QByteArray>
#include <QUrl>

namespace platform::analytics {

// Carries one bulk request to the service. Called on the collector's own thread; may block.
class AnalyticsSender {
public:
    enum class Outcome {
        Accepted, // the service took the batch
        Rejected, // the service refused the batch as malformed: sending it again cannot help
        Failed,   // no answer, or not taken now (also a wrong address or access): send again later
    };

    virtual ~AnalyticsSender() = default;
    virtual Outcome send(const QUrl &endpoint, const QByteArray &jsonBody) = 0;
    // Ends a send in progress (it fails) and every later one; called when the collector stops.
    virtual void cancel() {}

    // How an HTTP status maps onto an outcome; 0 stands for no response at all.
    static Outcome outcomeForStatus(long status)
    {
        if (status >= 200 && status < 300)
            return Outcome::Accepted;
        if (status == 400 || status == 413 || status == 422)
            return Outcome::Rejected;
        return Outcome::Failed;
    }
};

} // namespace platform::analytics
