#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/RiscReading.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/NetworkManager.h"
#include "ClaimKit/processguide/document/ProcessguideCheck.h"
#include "ClaimKit/processguide/step/ProcessguideActionCommandProviderStore.h"
#include "ClaimKit/processguide/step/ProcessguideAnswers.h"
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"
#include "ClaimKit/processguide/step/VisibilityRuleApplication.h"

#include <algorithm>

namespace ck {

ProcessguideChatEventStore::ProcessguideChatEventStore(IncidentReporter &claim) : m_claim(claim)
{
    actionCommandProviderStore = std::make_shared<ProcessguideActionCommandProviderStore>(claim);
}

void ProcessguideChatEventStore::initialize(StoreCompletion completion)
{
    const auto fail = [this, &completion](const QString &reason) {
        completion(false, ChatEventStoreError::initializationFailed(*this, reason));
    };
    const IncidentReportPtr report = m_claim.currentReport();
    if (!report) {
        fail(ProcessguideAnswers::noReportReason());
        return;
    }
    const auto incident = report->subLevelIncidentPickerData();
    // An empty id names no guide; asking for it would only fetch a 404.
    if (!incident || incident->processGuideId.isEmpty()) {
        fail(QStringLiteral("No proccessguideId to work with"));
        return;
    }
    if (!report->risc) {
        fail(QStringLiteral("No risc to work with"));
        return;
    }
    auto self = std::static_pointer_cast<ProcessguideChatEventStore>(shared_from_this());
    NetworkManager::fetchProcessguide(
        riscreading::identity(*report->risc), report->productCode(), incident->processGuideId,
        [self, completion](const QJsonObject &object, bool, const std::optional<RequestError> &error) {
            if (!self->load(object)) {
                OptionalError underlying;
                if (error)
                    underlying = *error;
                completion(false, ChatEventStoreError::initializationFailed(
                                      *self, QStringLiteral("Failed to fetch processguide"), underlying));
                return;
            }
            completion(true, std::nullopt);
        });
}

bool ProcessguideChatEventStore::load(const QJsonObject &guideObject)
{
    // A group or question that cannot be read is left out, and the others are asked. But a guide of
    // which not one group, or not one question, could be read is not in a form we read at all:
    // asked without them, the claim would be sent with none of the answers the back end meant to
    // ask for. Only a guide that is empty as sent is an empty step.
    ProcessguideReading reading;
    const auto guide = Processguide::fromJson(guideObject, &reading);
    if (!guide)
        return false;
    if (reading.nothingReadable()) {
        CK_LOG_DEBUG(QStringLiteral("Could not read any of process guide %1: %2").arg(guide->code, reading.leftOut.join(QStringLiteral(", "))));
        return false;
    }
    for (const QString &line : reading.leftOut)
        CK_LOG_DEBUG(QStringLiteral("Could not read, left out of process guide %1: %2").arg(guide->code, line));
    const ProcessguideCheck check = ProcessguideCheck::of(*guide);
    for (const QString &line : check.leftOut)
        CK_LOG_DEBUG(QStringLiteral("Left out of process guide %1: %2").arg(guide->code, line));
    auto [parsedEvents, parsedActions] = ProcessguideToChatEventStoreParser::parse(check.guide);
    events = std::move(parsedEvents);
    actions = std::move(parsedActions);
    m_visibilityRules = check.guide.visibilityRules;
    return true;
}

void ProcessguideChatEventStore::applyVisibilityRules(const QString &forEventId, const QString &answerValue)
{
    const auto answered = std::find_if(events.begin(), events.end(),
                                       [&](const ChatEventPtr &event) { return event->id == forEventId; });
    const QString code = answered == events.end() ? forEventId : VisibilityRuleApplication::questionCodeOf(**answered);
    VisibilityRuleApplication::apply(m_visibilityRules, code, answerValue, events, actions);
}

} // namespace ck
