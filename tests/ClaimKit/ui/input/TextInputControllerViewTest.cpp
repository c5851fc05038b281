/*
 * Checks the pause between the keyboard going and the answer being sent, using a clock that the
 * test moves by hand. Each case types a plate number, removes the keyboard, changes something
 * halfway through the pause and then lets it run out. The delegate's record shows whether the
 * answer was sent.
 */
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/ui/input/ChatInputControllerViewDelegate.h"
#include "ClaimKit/ui/input/TextInputControllerView.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"

#include "ManualClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

using namespace ck;

namespace {

class TextAnswersHeard : public ChatInputControllerViewDelegate {
public:
    // Flattens a call to "id=value", so that a whole case can be compared as one string.
    void chatInputControllerViewDidSelect(ChatInputControllerView &, const ChatEventActionPtr &action,
                                          const QVariant &value) override
    {
        heard << action->id + QLatin1Char('=') + value.toString();
    }
    QStringList heard;
};

} // namespace

// The answer leaves 0.7 s after the keyboard goes; a control that shows other actions by then, or
// has gone, sends nothing.
TEST(TextInputControllerViewPause, TheAnswerLeavesAfterThePauseOnlyFromTheFieldsStillShown)
{
    enum class Meanwhile { Nothing, OtherActions, ControlGone };
    struct Case {
        const char *what;
        Meanwhile meanwhile;
        const char *heard;
    };
    const Case cases[] = {
        {"nothing", Meanwhile::Nothing, "plate=AB12345"},
        {"other actions shown", Meanwhile::OtherActions, ""},
        {"control gone", Meanwhile::ControlGone, ""},
    };
    for (const Case &c : cases) {
        // Made anew for each case and before the control, so the control's pause runs on this
        // clock and no time carries over.
        ManualClockInstalled installed;
        TextAnswersHeard delegate;
        // The QPointer turns null when the control is deleted, which makes the delete at the end
        // of the loop harmless in the case that has already deleted it.
        QPointer<TextInputControllerView> control = new TextInputControllerView;
        control->setDelegate(&delegate);
        const auto plate = std::make_shared<TextInputAction>(QStringLiteral("plate"), QStringLiteral("Registreringsnummer"),
                                                             std::nullopt, false, nullptr, std::any(), true, nullptr);
        control->configure({plate}, nullptr);
        ASSERT_EQ(control->textFields().size(), 1u) << c.what;
        SVKFFTextField *field = control->textFields().front();
        field->setText(QStringLiteral("AB12345"));
        control->removeKeyboard(*field);

        // 0.5 s is still inside the 0.7 s pause; the second step reaches 1.0 s, well past it.
        installed.clock->advance(0.5);
        if (c.meanwhile == Meanwhile::OtherActions) {
            control->configure({}, nullptr);
            // Runs any pending deleteLater calls now, as no event loop is turning here to do it
            // before the pause ends.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else if (c.meanwhile == Meanwhile::ControlGone) {
            delete control.data();
        }
        installed.clock->advance(0.5);
        // An empty expected string means that the delegate was not called at all.
        EXPECT_EQ(delegate.heard.join(u',').toStdString(), c.heard) << c.what;
        delete control.data();
    }
}
