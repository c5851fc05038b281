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
    // A guide whose groups or questions could not be read is not the guide the back end meant: asked
    // without them, the claim would be sent short of answers (with none at all when every group
    // was dropped). Only a guide that is empty as sent is an empty step.
    QStringList unread;
    const auto guide = Processguide::fromJson(guideObject, &unread);
    if (!guide)
        return false;
    if (!unread.isEmpty()) {
        CK_LOG_DEBUG(QStringLiteral("Could not read process guide %1 whole: %2").arg(guide->code, unread.join(QStringLiteral(", "))));
        return false;
    }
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
