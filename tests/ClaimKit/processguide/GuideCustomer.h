#pragma once

#include "FakeAnswerCell.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/processguide/grid/GridAnswerGathering.h"
#include "ClaimKit/processguide/grid/GridModel.h"
#include "ClaimKit/processguide/step/ProcessguideAnswers.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace guidetest {

// Plays the chat screen and a customer through a claim with a process guide, headless. Answers
// with the next of its choices whenever answers are offered: "id" chooses an action with its own
// value, "id=text" types a text (which the action's validator must take, else the customer types
// the next choice), "id=[A|B]" picks list values. On the date picker of a guide question it picks
// `pickedDate`; on the grid screen it enters `gridRows` (one cell per column, in column order)
// and presses done. Every step runs on a later turn of the main loop.
class GuideCustomer : public ck::ChatControllerDelegate {
public:
    GuideCustomer(ck::ChatController &controller, QStringList choices) : m_controller(controller), m_choices(std::move(choices))
    {
        controller.setDelegate(this);
        m_leaving = platform::NotificationCenter::defaultCenter().addObserver(
            ck::FrameworkConfig::Notifications::popToInsurancelistNotification(), nullptr,
            [this](const platform::Notification &) { leftChat = true; });
    }
    ~GuideCustomer() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(m_leaving);
        *m_alive = false;
    }

    QStringList transcript;
    bool leftChat = false;
    bool stuck = false;
    QDateTime pickedDate{QDate(2024, 3, 9), QTime(9, 35)}; // the 8th in UTC (the suite runs at UTC+14)
    std::vector<std::vector<FakeAnswerCell>> gridRows;

    void chatControllerDisplay(ck::ChatController &, const ck::ChatEventPtr &event, ck::ChatEventPresentationType type) override
    {
        if (type == ck::ChatEventPresentationType::Modal) {
            transcript << QStringLiteral("modal %1").arg(event->id);
            later([this, event] { answerModal(event); });
            return;
        }
        if (!event->hasEmbedableContentProvider() || event->hasEmbedableContent()) {
            show(event);
            return;
        }
        auto alive = m_alive;
        event->embedableContentProvider->prepareContent([this, alive, event](ck::EmbedableContentPtr content, ck::OptionalError error) {
            platform::MainQueue::async([this, alive, event, content, error] {
                if (!*alive)
                    return;
                if (error) {
                    m_controller.registerErrorOccured(error);
                    return;
                }
                event->embedableContent = content;
                show(event);
            });
        });
    }

    void chatControllerDisplayAnswerTo(ck::ChatController &, const ck::ChatEventActionPtr &, const ck::ChatEventPtr &answer) override
    {
        transcript << QStringLiteral("customer: ") + answer->messageText();
        later([this, answer] { m_controller.eventDidFinishDisplaying(answer); });
    }

    void chatControllerDisplayActions(ck::ChatController &, const std::vector<ck::ChatEventActionPtr> &actions,
                                      const ck::ChatEventPtr &event) override
    {
        QStringList ids;
        for (const auto &action : actions)
            ids << action->id;
        transcript << QStringLiteral("offered %1 [%2]").arg(event->id, ids.join(QLatin1Char(',')));
        m_offered = actions;
        choose();
    }

    // More choices: a customer stuck for want of one answers the answers last offered with them.
    void goOn(const QStringList &choices)
    {
        m_choices += choices;
        if (!stuck)
            return;
        stuck = false;
        choose();
    }

    void chatControllerDidRunOutOfEvents(ck::ChatController &) override { transcript << QStringLiteral("out of events"); }
    void chatControllerRemoveCurrentActions(ck::ChatController &) override {}
    void hideCurrentActions() override {}

private:
    // Picks the next choice that the answers on offer take; stuck when none does.
    void choose()
    {
        const std::vector<ck::ChatEventActionPtr> actions = m_offered;
        while (!m_choices.isEmpty()) {
            const QString choice = m_choices.takeFirst();
            const QString id = choice.section(QLatin1Char('='), 0, 0);
            for (const auto &action : actions) {
                if (action->id != id)
                    continue;
                const auto value = valueFor(*action, choice);
                if (!value)
                    break; // the text control refuses it; the customer types the next choice
                later([this, action, v = *value] { m_controller.select(action, v); });
                return;
            }
        }
        stuck = true;
    }

    // The value the input control reports, or none when its validator refuses the text.
    std::optional<QVariant> valueFor(const ck::ChatEventActionType &action, const QString &choice)
    {
        if (!choice.contains(QLatin1Char('='))) {
            const auto *button = dynamic_cast<const ck::ButtonInputActionType *>(&action);
            return button ? button->value() : QVariant();
        }
        const QString typed = choice.section(QLatin1Char('='), 1);
        if (typed.startsWith(QLatin1Char('[')))
            return QVariant(typed.mid(1, typed.size() - 2).split(QLatin1Char('|'), Qt::SkipEmptyParts));
        const auto *text = dynamic_cast<const ck::TextInputActionType *>(&action);
        if (text && text->validator() && !text->validator()->accepts(typed)) {
            transcript << QStringLiteral("refused %1").arg(typed);
            return std::nullopt;
        }
        return QVariant(typed);
    }

    void answerModal(const ck::ChatEventPtr &event)
    {
        ck::OptionalError error;
        if (event->contentIdentifier == QStringLiteral("IncidentDatePicker")) {
            if (dynamic_cast<const ck::ProcessguideChatEvent *>(event.get()))
                error = ck::ProcessguideAnswers::storeDateAnswer(ck::IncidentReporter::currentReporter(), *event, pickedDate);
            else
                ck::IncidentReporter::currentReporter().registerIncidentDate(pickedDate);
        } else if (event->contentIdentifier == QStringLiteral("Grid")) {
            error = enterGrid(event);
        }
        if (error)
            m_controller.registerErrorOccured(error);
        else
            m_controller.eventDidFinishDisplaying(event);
    }

    ck::OptionalError enterGrid(const ck::ChatEventPtr &event)
    {
        ck::GridModel grid;
        grid.inject(event);
        for (auto &row : gridRows) {
            std::vector<ck::AddGridAnswerCellType *> cells;
            for (std::size_t i = 0; i < row.size() && i < grid.questions().size(); ++i) {
                // A text cell checks what is typed with its column's first validator.
                const auto &validators = grid.questions()[i].validators;
                if (validators && !validators->empty()) {
                    row[i].validator = true;
                    row[i].validated = validators->front().accepts(row[i].readable);
                }
                cells.push_back(&row[i]);
            }
            const auto gathered = ck::GridAnswerGathering::gather(grid.questions(), cells, 1);
            if (gathered.valid)
                grid.gaveAnswers(gathered.choices, gathered.labels);
        }
        transcript << QStringLiteral("grid rows [%1]").arg(QStringList(grid.table().values().begin(), grid.table().values().end()).join(QLatin1Char(',')));
        return grid.done(ck::IncidentReporter::currentReporter(), {}).error;
    }

    void show(const ck::ChatEventPtr &event)
    {
        transcript << (event->presentationType() == ck::ChatEventPresentationType::StatusCard
                           ? QStringLiteral("card %1").arg(event->id)
                           : QStringLiteral("bot %1: %2").arg(event->id, event->messageText()));
        later([this, event] { m_controller.eventDidFinishDisplaying(event); });
    }

    void later(std::function<void()> work)
    {
        platform::MainQueue::async([alive = m_alive, work = std::move(work)] {
            if (*alive)
                work();
        });
    }

    ck::ChatController &m_controller;
    QStringList m_choices;
    std::vector<ck::ChatEventActionPtr> m_offered;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    platform::NotificationCenter::Token m_leaving;
};

} // namespace guidetest
