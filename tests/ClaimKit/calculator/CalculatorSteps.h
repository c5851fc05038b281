#pragma once

#include "ClaimKit/calculator/ClaimCalculatorChatEventStore.h"
#include "ClaimKit/chat/ChatEventPresentationType.h"
#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

namespace calctest {

// A step of one message: the one before the calculator (saving the claim), so that the chat
// reaches the calculator the way it does in the travel chat, and the one after it.
class OneMessageStep final : public ck::DefaultChatEventStoreType {
public:
    OneMessageStep(const QString &id, const QString &text)
    {
        events.push_back(std::make_shared<ck::ProcessguideChatEvent>(
            id, text, std::nullopt, std::nullopt, ck::ChatEventPresentationType::OperatorMessageBubble,
            QString(), ck::DataType::String, ck::ProcessguideQuestionControlType::RadioButton, false, true, nullptr));
    }
};

// The travel chat from the calculator step on: the claim has been created before it starts.
class CalculatorOnly final : public ck::CompoundChatEventStore {
public:
    CalculatorOnly()
        : ck::CompoundChatEventStore({std::make_shared<OneMessageStep>("saved", "Skademeldingen er sendt"),
                                  std::make_shared<ck::ClaimCalculatorChatEventStore>(ck::IncidentReporter::currentReporter()),
                                  std::make_shared<OneMessageStep>("next-step", "Neste steg")})
    {
    }
};

} // namespace calctest
