#pragma once

#include "../../core/SandboxFixture.h"
#include "../../travel/TravelTestSupport.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/travel/RE1000ChatEventStore.h"
#include "ClaimKit/travel/TIMasterChatEventStore.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModel.h"
#include "ClaimKit/ui/chat/ChatViewController.h"
#include "ClaimKit/ui/input/TextInputControllerView.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "ManualClock.h"
#include "Screenshots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace travelui {

// The travel chat screen in the phone's window with a test clock, for the sandbox's travel risk:
// the customer waits for answer buttons and clicks them by their action ids, types into the text
// control and confirms the date picker. Every wait turns the test clock and the event loop.
class TravelChatScreenDriver {
public:
    explicit TravelChatScreenDriver(const QString &screenshotPrefix) : m_prefix(screenshotPrefix)
    {
        auto chat = std::make_unique<ck::ChatViewController>(ck::IncidentReporter::currentReporter());
        chat->prepare(traveltest::sandboxTravelRisc(), std::make_shared<ck::TIMasterChatEventStore>(ck::IncidentReporter::currentReporter()));
        screen = chat.get();
        window.setRootViewController(std::make_unique<platform::NavigationController>(std::move(chat)));
        window.show();
    }

    ManualClockInstalled installed;
    platform::Window window;
    QPointer<ck::ChatViewController> screen;

    ck::ChatTableViewViewModel &model() const { return *screen->chatTableViewViewModel(); }

    bool waitFor(const std::function<bool()> &condition, int realMs = 20000)
    {
        return QTest::qWaitFor([&] {
            if (condition())
                return true;
            installed.clock->advance(0.1);
            return condition();
        }, realMs);
    }

    template <class T>
    T *find(const QString &name) const
    {
        auto *found = window.findChild<T *>(name);
        return found && found->isVisible() ? found : nullptr;
    }

    bool answer(const QString &actionId)
    {
        const QString name = QStringLiteral("actionButton-") + actionId;
        if (!waitFor([&] { return find<QAbstractButton>(name) != nullptr; }))
            return false;
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        return true;
    }

    // Types into the text control's first field and sends it.
    bool type(const QString &text)
    {
        auto field = [&]() -> ck::SVKFFTextField * {
            auto *control = window.findChild<ck::TextInputControllerView *>();
            return control && control->isVisible() && !control->textFields().empty() ? control->textFields().front().data() : nullptr;
        };
        if (!waitFor([&] { return field() != nullptr; }))
            return false;
        QTest::keyClicks(field()->inputTextField(), text);
        QTest::keyClick(field()->inputTextField(), Qt::Key_Return);
        return true;
    }

    // Presses a button of the screen presented over the chat.
    bool press(const QString &objectName)
    {
        if (!waitFor([&] { return find<QAbstractButton>(objectName) != nullptr; }))
            return false;
        QTest::mouseClick(find<QAbstractButton>(objectName), Qt::LeftButton);
        return true;
    }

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

    bool settle()
    {
        return waitFor([&] {
            const int count = model().elementCount();
            return count > 0 && model().elementAt(count - 1)->isDisplayedOnce;
        });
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

// The program's one position source: the replayed file, named before anything can start locating.
inline const bool replayedPosition =
    (platform::LocationManager::setNmeaReplayFile(QStringLiteral(SVK_TRAVEL_FIXTURES "/maspalomas.nmea")), true);

// Starts the replayed position (once per program) and waits for it.
inline bool locateTheTraveller()
{
    platform::LocationManager::setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    ck::LocationManager::sharedManager().startMonitoring();
    return QTest::qWaitFor([] { return ck::LocationManager::sharedManager().userLocation().has_value(); }, 15000);
}

} // namespace travelui
