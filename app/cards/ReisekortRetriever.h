#pragma once

#include "app/session/SignInGeneration.h"

#include <platform/net/HttpResponse.h>
#include <platform/net/NetError.h>

#include <QByteArray>
#include <QJsonValue>

#include <memory>
#include <optional>

namespace svk {

// Prefetches the customer's travel cards for the card pages, once a new session token is stored,
// and posts the answer without the customer number of each card as "REISEKORT_RETRIEVED" (its
// userInfo "object" the answer as a variant map, "signIn" the generation of the sign-in it was
// asked under), only while that sign-in is the present one. One retriever serves one fetch; the
// pending request keeps it alive. The answer is handled and posted on the URL session's callback
// thread.
class ReisekortRetriever : public std::enable_shared_from_this<ReisekortRetriever> {
public:
    static std::shared_ptr<ReisekortRetriever> create();
    virtual ~ReisekortRetriever() = default;

    // Starts the fetch when a token is stored and the network is there; returns at once.
    virtual void alleReisekort();
    // The answer to a fetch asked under `signIn`.
    virtual void ignoreResponseHandler(const SignInState &signIn, std::optional<QByteArray> data,
                                       std::optional<platform::HttpResponse> response, std::optional<platform::NetError> error);
    // The answer with "kundeId" removed from every object of its "reisekort" member.
    static QJsonValue stripKundeId(const QJsonValue &answer);

protected:
    ReisekortRetriever() = default;
};

} // namespace svk
