#pragma once

namespace ck {

class IncidentReporter;

// A chat store's content or command provider (or provider store) that works on the claim under
// way. It gets the claim when it is made and keeps a reference: the claim outlives the chat.
template <typename Provider>
class ClaimBound : public Provider {
public:
    explicit ClaimBound(IncidentReporter &claim) : m_claim(claim) {}

protected:
    IncidentReporter &m_claim;
};

} // namespace ck
