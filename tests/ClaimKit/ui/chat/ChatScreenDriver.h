#pragma once

#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/IncidentPickerChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/IncidentPickerDateChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/chat/SaveIncidentChatEventStore.h"
#include "ClaimKit/chat/SummaryChatEventStore.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/ui/chat/ChatBotTableViewCell.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModel.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "ClaimKit/ui/chat/UserChatBubbleTableViewCell.h"
#include "ClaimKit/ui/input/ChatInputView.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include "ManualClock.h"
#include "Screenshots.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace chatui {

// The shared steps in the order a car claim runs them: date, what happened, saving, summary.
class SharedClaimSteps final : public ck::CompoundChatEventStore {
public:
    SharedClaimSteps()
        : CompoundChatEventStore({std::make_shared<ck::IncidentPickerDateChatEventStore>(ck::IncidentReporter::currentReporter()),
                                  std::make_shared<ck::IncidentPickerChatEventStore>(ck::IncidentReporter::currentReporter()),
                                  std::make_shared<ck::SaveIncidentChatEventStore>(ck::IncidentReporter::currentReporter()),
                                  std::make_shared<ck::SummaryChatEventStore>(ck::IncidentReporter::currentReporter())})
    {
    }
};

// A car risk in the framework's database, in a temporary folder.
inline std::shared_ptr<ck::CIRisc> carRisc()
{
    static QTemporaryDir folder;
    static bool ready = [] {
        ck::DataManager::sharedManager().setApplicationDocumentsDirectory(folder.path());
        return true;
    }();
    (void)ready;
    auto context = ck::DataManager::sharedManager().managedObjectContext();
    auto risc = ck::CIRisc::create(context);
    risc->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1460"));
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("80001"));
    risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("2"));
    risc->setValue(QStringLiteral("registrationNumber"), QStringLiteral("AB12345"));
    auto coverage = ck::Coverage::create(context);
    coverage->setValue(QStringLiteral("productCoverageName"), QStringLiteral("Vogn Topp"));
    risc->addObject(QStringLiteral("coverages"), coverage);
    auto customer = ck::Customer::create(context);
    customer->setValue(QStringLiteral("partyReference"), QStringLiteral("P-100"));
    auto insurance = ck::Insurance::create(context);
    insurance->setObject(QStringLiteral("customer"), customer);
    risc->setObject(QStringLiteral("insurance"), insurance);
    return risc;
}

// The chat screen in the phone's window with a test clock: the customer reads the rows, waits for
// answer buttons and clicks them by their action ids. Every wait turns the test clock (typing
// pauses, the pause after each event) and the event loop (content prepared off the main thread).
// Opened from another screen, the chat is pushed over it, with "‹" back to it in the bar.
class ChatScreenDriver {
public:
    enum class Opened { AsTheFirstScreen, FromAnotherScreen };

    explicit ChatScreenDriver(ck::ChatEventStorePtr store, const QString &screenshotPrefix,
                              Opened opened = Opened::AsTheFirstScreen)
        : m_prefix(screenshotPrefix)
    {
        auto chat = std::make_unique<ck::ChatViewController>(ck::IncidentReporter::currentReporter());
        chat->prepare(carRisc(), std::move(store));
        screen = chat.get();
        if (opened == Opened::FromAnotherScreen) {
            auto stack = std::make_unique<platform::NavigationController>(std::make_unique<platform::ViewController>());
            stack->pushViewController(std::move(chat), false);
            window.setRootViewController(std::move(stack));
        } else {
            window.setRootViewController(std::make_unique<platform::NavigationController>(std::move(chat)));
        }
        window.show();
    }

    ManualClockInstalled installed;
    platform::Window window;
    QPointer<ck::ChatViewController> screen;

    ck::ChatTableViewViewModel &model() const { return *screen->chatTableViewViewModel(); }
    platform::TableView &table() const { return *screen->chatTableView(); }

    // Waits, turning the clock a tenth of a second at a time, until `condition` holds.
    bool waitFor(const std::function<bool()> &condition, int realMs = 20000)
    {
        return QTest::qWaitFor([&] {
            if (condition())
                return true;
            installed.clock->advance(0.1);
            return condition();
        }, realMs);
    }

    QAbstractButton *answerButton(const QString &actionId) const
    {
        auto *button = window.findChild<QAbstractButton *>(QStringLiteral("actionButton-") + actionId);
        return button && button->isVisible() ? button : nullptr;
    }

    // Waits for the button of `actionId` and clicks it.
    bool answer(const QString &actionId)
    {
        if (!waitFor([&] { return answerButton(actionId) != nullptr; }))
            return false;
        QTest::mouseClick(answerButton(actionId), Qt::LeftButton);
        return true;
    }

    // The texts of the rows, as the customer reads them: "bot: ..." and "customer: ...".
    QStringList transcript() const
    {
        QStringList rows;
        for (int row = 0; row < model().elementCount(); ++row) {
            const ck::ChatEventPtr event = model().elementAt(row);
            const bool answer = event->presentationType() == ck::ChatEventPresentationType::UserAnswerBubble;
            rows << (answer ? QStringLiteral("customer: ") : QStringLiteral("bot: ")) + event->messageLines.join(u' ');
        }
        return rows;
    }

    bool transcriptHas(const QString &row) const { return transcript().contains(row); }

    // Waits until every row has been shown (the last row's event marked as displayed).
    bool settle()
    {
        return waitFor([&] {
            const int count = model().elementCount();
            return count > 0 && model().elementAt(count - 1)->isDisplayedOnce;
        });
    }

    // Whether the chat rests with the whole answer area of `kind` where the customer sees it: the
    // table's footer, as tall as what it shows (a list that grows once it is in the window, too),
    // inside the visible part of the table and above the keyboard while that is up, with neither
    // the table's scroll nor the keyboard's slide running.
    bool answerAreaRestsInView(ck::ChatInputControllType kind) const
    {
        const ck::ChatInputView *area = model().chatInputView();
        if (!area || area->controllType() != kind || table().tableFooterView() != area || !area->isVisible()
            || area->height() <= 0 || area->height() != area->intrinsicContentSize().height() || table().isScrollAnimating())
            return false;
        QRect seen(table().viewport()->mapTo(&window, QPoint(0, 0)), table().viewport()->size());
        seen &= window.rect();
        if (window.keyboard() && window.keyboard()->isVisible()) {
            const QWidget *panel = window.findChild<QWidget *>(QStringLiteral("simulatedKeyboard"));
            if (panel && panel->isVisible() && panel->geometry() != window.keyboard()->frame())
                return false;
            seen.setBottom(std::min(seen.bottom(), window.keyboard()->frame().top() - 1));
        }
        return seen.contains(QRect(area->mapTo(&window, QPoint(0, 0)), area->size()));
    }

    void shot(const QString &step)
    {
        QCoreApplication::processEvents();
        saveScreenshot(&window, QStringLiteral("%1-%2-%3").arg(m_prefix).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step));
    }

private:
    QString m_prefix;
    int m_shots = 0;
};

} // namespace chatui
