/*
 * Follows a message's lines as a text bubble displays them, on a clock the test moves by hand. The
 * host cell and the first-line callback write to one list, so a comparison checks the order of
 * typing pauses and reports as well as their presence. The pause before a line grows with its
 * number of words, and the line appears when that pause ends.
 */
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/SMSContentView.h"
#include "platform/ui/Label.h"

#include "RecordingHostCell.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace ck;

namespace messagelinedisplaytest {

class MessageLineDisplayTest : public ::testing::Test {
protected:
    MessageLineDisplayTest()
    {
        host.resize(315, 200);
        // Must precede loading, since the view receives the host's delegate while it is being
        // loaded.
        host.setDelegate(&cell);
        host.loadContentViewFrom(QStringLiteral("SMSContentView"));
        view = qobject_cast<SMSContentView *>(host.contentView());
        view->didDisplayFirstMessageLineCallback = [this] { cell.calls << QStringLiteral("callback"); };
    }
    QString shownText() const { return view->messageLabel()->text(); }

    ManualClockInstalled installed;
    ManualClock &clock = *installed.clock;
    RecordingHostCell cell{clock};
    GenericMessageContentView host;
    SMSContentView *view = nullptr;
};

TEST_F(MessageLineDisplayTest, AnimatedLinesAppearOneAfterAnotherAfterTheirTypingPauses)
{
    const auto event = operatorMessage(QStringLiteral("q1"), {QStringLiteral("Hei!"), QStringLiteral("Hva har skjedd med bilen?")});
    view->configure(event, nullptr, true);
    EXPECT_EQ(cell.calls, QStringList{QStringLiteral("typing 0.0943")});
    EXPECT_EQ(shownText(), QString());

    // The pause for one word lasts 0.0943 seconds, so the label is still empty at 0.09 and filled
    // at 0.10.
    clock.advance(0.09);
    EXPECT_EQ(shownText(), QString());
    clock.advance(0.01);
    EXPECT_EQ(shownText(), QStringLiteral("Hei!"));
    // The second line has five words and a pause of 0.4717, which is over by 0.6.
    clock.advance(0.5);
    EXPECT_EQ(shownText(), QStringLiteral("Hei!\n\nHva har skjedd med bilen?"));
    EXPECT_EQ(cell.calls, (QStringList{QStringLiteral("typing 0.0943"), QStringLiteral("callback"),
                                       QStringLiteral("first line of q1"), QStringLiteral("typing 0.4717"),
                                       QStringLiteral("all lines of q1")}));
}

// With no lines there is no pause and no first-line report; the end is reported straight away and
// the label keeps its old text.
TEST_F(MessageLineDisplayTest, AnEventWithoutLinesIsFinishedAtOnce)
{
    view->messageLabel()->setText(QStringLiteral("før"));
    view->configure(operatorMessage(QStringLiteral("empty"), {}), nullptr, true);
    EXPECT_EQ(cell.calls, QStringList{QStringLiteral("all lines of empty")});
    EXPECT_EQ(shownText(), QStringLiteral("før"));
}

// The callback still runs here, but the delegate hears nothing.
TEST_F(MessageLineDisplayTest, NotAnimatedTheWholeTextShowsAtOnceAndNothingIsReported)
{
    view->configure(operatorMessage(QStringLiteral("q1"), {QStringLiteral("A"), QStringLiteral("B")}), nullptr, false);
    EXPECT_EQ(shownText(), QStringLiteral("A\n\nB"));
    EXPECT_EQ(cell.calls, QStringList{QStringLiteral("callback")});
}

TEST_F(MessageLineDisplayTest, ALabelWithTextGetsTheFirstLineAfterABlankLine)
{
    view->messageLabel()->setText(QStringLiteral("Tidligere"));
    view->configure(operatorMessage(QStringLiteral("q1"), {QStringLiteral("Ny")}), nullptr, true);
    clock.advance(1);
    EXPECT_EQ(shownText(), QStringLiteral("Tidligere\n\nNy"));
}

TEST_F(MessageLineDisplayTest, ThePauseIsTakenForTheFilledLine)
{
    auto content = std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{distance}"), QStringLiteral("om lag tre kilometer")}},
                                                 std::nullopt);
    // The raw line has five words and would pause for 0.4717. The double space and the line break
    // each separate words just once, yet stay in the text shown.
    view->configure(operatorMessage(QStringLiteral("q1"), {QStringLiteral("Verkstedet ligger {distance}  unna\nbilen.")}),
                    content, true);
    // "Verkstedet ligger om lag tre kilometer unna bilen." has eight words.
    EXPECT_EQ(cell.calls, QStringList{QStringLiteral("typing 0.7547")});
    clock.advance(1);
    EXPECT_EQ(shownText(), QStringLiteral("Verkstedet ligger om lag tre kilometer  unna\nbilen."));
}

// The delegate runs the typing pause, so without one the line never comes and the callback stays
// silent.
TEST_F(MessageLineDisplayTest, WithoutADelegateAnAnimatedDisplayShowsNothing)
{
    SMSContentView *orphan = view;
    orphan->setDelegate(nullptr);
    orphan->configure(operatorMessage(QStringLiteral("q1"), {QStringLiteral("A")}), nullptr, true);
    clock.advance(1);
    EXPECT_EQ(shownText(), QString());
    EXPECT_TRUE(cell.calls.isEmpty());
}

TEST_F(MessageLineDisplayTest, APauseThatEndsAfterTheViewIsGoneShowsNothing)
{
    view->configure(operatorMessage(QStringLiteral("q1"), {QStringLiteral("A"), QStringLiteral("B")}), nullptr, true);
    host.prepareForReuse();
    // Objects released with deleteLater wait for an event loop, and none runs here; this deletes
    // them now. The view pointer must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock.advance(1);
    // The pause for "A" still ends on the clock, but starts no pause for "B".
    EXPECT_EQ(cell.calls, QStringList{QStringLiteral("typing 0.0943")});
}

} // namespace messagelinedisplaytest
