/*
 * Stands in for the cell that hosts a content view: reports become strings in one ordered list,
 * and typing pauses become timers on a manual clock. It also builds the plain operator messages
 * that the chat tests share.
 */
#pragma once

#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/GenericMessageContentViewDelegate.h"
#include "platform/ui/Label.h"

#include "ManualClock.h"

#include <QStringList>

// A hosting cell that records what a content view asks of it and draws its typing pauses on the
// test's clock.
class RecordingHostCell : public ck::GenericMessageContentViewDelegate {
public:
    explicit RecordingHostCell(ManualClock &clock) : m_clock(clock) {}

    void genericMessageContentViewDidDisplayFirstMessageLineFor(ck::GenericMessageContentView &,
                                                                const ck::ChatEventPtr &event) override
    {
        calls << QStringLiteral("first line of ") + event->id;
    }
    void genericMessageContentViewDidDisplayAllMessageLinesFor(ck::GenericMessageContentView &,
                                                               const ck::ChatEventPtr &event) override
    {
        calls << QStringLiteral("all lines of ") + event->id;
    }
    void animateBotTyping(double seconds, std::function<void()> completion) override
    {
        // Four fixed decimals let pauses be compared as text, such as "typing 0.0943".
        calls << QStringLiteral("typing %1").arg(seconds, 0, 'f', 4);
        // The completion waits in the clock until a test advances past the pause.
        m_clock.after(seconds, std::move(completion));
    }

    QStringList calls;

private:
    // Not owned; the clock must outlive this cell.
    ManualClock &m_clock;
};

inline ck::ChatEventPtr operatorMessage(const QString &id, const QStringList &lines)
{
    auto event = std::make_shared<ck::ChatEvent>();
    event->id = id;
    event->messageLines = lines;
    event->contentIdentifier = QStringLiteral("SMSContentView");
    return event;
}
