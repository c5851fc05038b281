#pragma once

#include "analytics/AnalyticsSender.h"

namespace platform::analytics {

// Posts bulk requests over the app's URL session (TLS verified, development overrides honoured).
class HttpAnalyticsSender : public AnalyticsSender {
public:
    Outcome send(const QUrl &endpoint, const QByteArray &jsonBody) override;
};

} // namespace platform::analytics
