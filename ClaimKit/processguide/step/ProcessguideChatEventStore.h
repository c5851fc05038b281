#pragma once

#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/VisibilityRuleable.h"

#include <QJsonObject>

#include <vector>

namespace ck {

class IncidentReporter;

// The chat step that asks the questions of the process guide for the incident the customer
// picked. initialize() fetches the guide for the current report (its risk, its product code and
// the guide id of its sub-level incident choice), turns it into events and actions, and keeps its
// visibility rules, which the chat controller applies after every answer. Every action it hands
// out records its answer. A group or question the chat cannot read is left out; a guide of which
// not one group or not one question can be read fails the step, and the chat shows its error
// step. Main thread only.
class ProcessguideChatEventStore : public DefaultChatEventStoreType, public VisibilityRuleable {
public:
    explicit ProcessguideChatEventStore(IncidentReporter &claim);

    void initialize(StoreCompletion completion) override;

    const std::vector<VisibilityRule> &visibilityRules() const override { return m_visibilityRules; }
    void setVisibilityRules(std::vector<VisibilityRule> rules) { m_visibilityRules = std::move(rules); }
    void applyVisibilityRules(const QString &forEventId, const QString &answerValue) override;

    // Reads, checks and parses a fetched guide into the store; false, leaving the store as it was,
    // when the object holds no guide, or one that sent groups or questions of which none could be
    // read. A guide sent without questions loads, with no events: the step then has nothing to ask.
    bool load(const QJsonObject &guideObject);

private:
    IncidentReporter &m_claim;
    std::vector<VisibilityRule> m_visibilityRules;
};

} // namespace ck
