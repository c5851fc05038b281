#pragma once

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/Utilities.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace chattest {

// Plays the chat screen and a customer for a headless run: shows each event after its typing time,
// prepares content off the main thread as the chat rows do, picks the incident date on the date
// picker, and answers with the next of its choices (action ids) whenever answers are offered.
// Pacing runs on platform::after, scaled by `pace` (0: every step on the next turn of the loop).
// Like the chat screen, it names itself as the context of the work it posts, so nothing it posted
// runs once it has gone.
class CustomerDriver : public QObject, public ck::ChatControllerDelegate {
public:
    CustomerDriver(ck::ChatController &controller, QStringList choices, QDateTime pickedDate, double pace = 0.01)
        : m_controller(&controller), m_choices(std::move(choices)), m_pickedDate(std::move(pickedDate)), m_pace(pace)
    {
        controller.setDelegate(this);
        m_leaving = platform::NotificationCenter::defaultCenter().addObserver(
            ck::FrameworkConfig::Notifications::popToInsurancelistNotification(), nullptr,
            [this](const platform::Notification &) { leftChat = true; });
    }
    ~CustomerDriver() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(m_leaving);
        if (m_controller)
            m_controller->setDelegate(nullptr);
    }

    QStringList transcript;
    bool leftChat = false;
    bool stuck = false;
    // Runs before an event's content is prepared (a test stands in for steps it leaves out there).
    std::function<void(const ck::ChatEventPtr &)> beforePreparing;

    void chatControllerDisplay(ck::ChatController &, const ck::ChatEventPtr &event,
                               ck::ChatEventPresentationType type) override
    {
        if (type == ck::ChatEventPresentationType::Modal) {
            transcript << QStringLiteral("modal %1").arg(event->id);
            if (event->contentIdentifier == QStringLiteral("IncidentDatePicker"))
                ck::IncidentReporter::currentReporter().registerIncidentDate(m_pickedDate);
            later(0.5, [this, event] { m_controller->eventDidFinishDisplaying(event); });
            return;
        }
        if (!event->hasEmbedableContentProvider() || event->hasEmbedableContent()) {
            show(event);
            return;
        }
        if (beforePreparing)
            beforePreparing(event);
        auto provider = event->embedableContentProvider;
        // Taken here, on the main thread; the worker only hands it back to the main queue.
        const QPointer<CustomerDriver> self(this);
        platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [self, provider, event] {
            provider->prepareContent([self, event](ck::EmbedableContentPtr content, ck::OptionalError error) {
                platform::MainQueue::async(self, [self, event, content, error] {
                    CustomerDriver &driver = *self;
                    if (!driver.m_controller)
                        return;
                    if (error) {
                        driver.transcript << QStringLiteral("row removed %1").arg(event->id);
                        driver.m_controller->registerErrorOccured(error);
                        return;
                    }
                    event->embedableContent = content;
                    driver.show(event);
                });
            });
        });
    }

    void chatControllerDisplayAnswerTo(ck::ChatController &, const ck::ChatEventActionPtr &,
                                       const ck::ChatEventPtr &answer) override
    {
        transcript << QStringLiteral("customer: ") + answer->messageText();
        later(0.5, [this, answer] { m_controller->eventDidFinishDisplaying(answer); });
    }

    void chatControllerDisplayActions(ck::ChatController &, const std::vector<ck::ChatEventActionPtr> &actions,
                                      const ck::ChatEventPtr &event) override
    {
        QStringList ids;
        for (const auto &action : actions)
            ids << action->id;
        transcript << QStringLiteral("offered %1 [%2]").arg(event->id, ids.join(QLatin1Char(',')));
        if (m_choices.isEmpty()) {
            stuck = true;
            return;
        }
        const QString wanted = m_choices.takeFirst();
        for (const auto &action : actions) {
            if (action->id != wanted)
                continue;
            const auto *button = dynamic_cast<const ck::ButtonInputActionType *>(action.get());
            const QVariant value = button ? button->value() : QVariant();
            later(0.5, [this, action, value] { m_controller->select(action, value); });
            return;
        }
        stuck = true;
    }

    void chatControllerRemoveCurrentActions(ck::ChatController &) override {}
    void hideCurrentActions() override {}

private:
    void show(const ck::ChatEventPtr &event)
    {
        QString text = event->messageText();
        if (auto textContent = std::dynamic_pointer_cast<ck::EmbedableTextContent>(event->embedableContent);
            textContent && textContent->embedableText())
            text = ck::replacingPlaceholders(text, *textContent->embedableText());
        transcript << (event->presentationType() == ck::ChatEventPresentationType::StatusCard
                           ? QStringLiteral("card %1").arg(event->id)
                           : QStringLiteral("bot %1: %2").arg(event->id, text));
        later(ck::typingDuration(text), [this, event] { m_controller->eventDidFinishDisplaying(event); });
    }

    // The step is the driver's work; it reaches the controller only while that exists too.
    void later(double seconds, std::function<void()> work)
    {
        platform::after(seconds * m_pace, this, [this, work = std::move(work)] {
            if (m_controller)
                work();
        });
    }

    QPointer<ck::ChatController> m_controller;
    QStringList m_choices;
    QDateTime m_pickedDate;
    double m_pace;
    platform::NotificationCenter::Token m_leaving;
};

} // namespace chattest
