#pragma once

#include "ClaimKit/capture/CameraInputViewViewModel.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/camera/CameraInputViewController.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerTypeDelegate.h"
#include "platform/ui/NavigationController.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/Window.h"

#include "ManualClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace cameraui {

constexpr int kWaitMs = 20000;

// The chat's side of a modal photo step: it records what it is told and whether the screen was
// still on screen when it was told.
class RecordingModalDelegate : public ck::ModalEventViewControllerTypeDelegate {
public:
    void modalEventCanceled(platform::ViewController &) override { calls << QStringLiteral("canceled"); }
    void modalEventCompleted(platform::ViewController &screen, const ck::ChatEventPtr &event) override
    {
        calls << QStringLiteral("completed ") + (event ? event->id : QStringLiteral("none"));
        stillPresented = screen.presentingViewController() != nullptr;
    }
    void modalEventFailed(platform::ViewController &, const ck::ChatEventPtr &, const ck::AnyError &) override
    {
        calls << QStringLiteral("failed");
    }
    QStringList calls;
    bool stillPresented = true;
};

inline ck::ChatEventPtr modalEvent(const QString &id, const QString &storyboard)
{
    auto event = std::make_shared<ck::ChatEvent>();
    event->id = id;
    event->contentIdentifier = storyboard;
    event->presentation = ck::ChatEventPresentationType::Modal;
    return event;
}

// The phone's window with a screen that presents the modal one as the chat screen does: delegate
// set, event injected, then presented.
class PresentingWindow {
public:
    PresentingWindow()
    {
        window.resize(platform::Window::kWidth, platform::Window::kHeight);
        window.setRootViewController(std::make_unique<platform::ViewController>());
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    template <typename Screen>
    Screen *present(const ck::ChatEventPtr &event)
    {
        auto modal = ck::ChatScreenRegistry::shared().makeModal(*event->contentIdentifier, ck::IncidentReporter::currentReporter());
        EXPECT_TRUE(modal);
        auto *screen = dynamic_cast<Screen *>(modal->screen);
        EXPECT_NE(screen, nullptr);
        screen->setDelegate(&receiver);
        screen->inject(event);
        window.rootViewController()->present(std::move(modal->navigation), true);
        return screen;
    }

    // Waits, turning the test clock, until `condition` holds.
    bool waitFor(const std::function<bool()> &condition, int realMs = kWaitMs)
    {
        return QTest::qWaitFor([&] {
            if (condition())
                return true;
            installed.clock->advance(0.1);
            return condition();
        }, realMs);
    }

    bool presented() const { return window.rootViewController()->presentedViewController() != nullptr; }

    ManualClockInstalled installed;
    platform::Window window;
    RecordingModalDelegate receiver;
};

// The alert a camera screen shows, as the customer reads it: title, message, then the buttons.
inline QStringList alertText(const ck::CameraInputViewController &screen)
{
    QMessageBox *box = screen.presentedAlert();
    if (!box || !box->isVisible())
        return {};
    QStringList text{box->text(), box->informativeText()};
    for (QAbstractButton *button : box->buttons())
        text << button->text();
    return text;
}

inline void clickAlertButton(const ck::CameraInputViewController &screen, const QString &title)
{
    QMessageBox *box = screen.presentedAlert();
    ASSERT_TRUE(box);
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    FAIL() << "no button " << qPrintable(title);
}

} // namespace cameraui
