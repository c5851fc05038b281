#include "ClaimKit/ui/chat/ChatBotTableViewCell.h"
#include "ClaimKit/ui/chat/ChatBotTableViewCellDelegate.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"

#include "ManualClock.h"
#include "RecordingHostCell.h"

#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using namespace ck;

namespace {

// Hands its completion to the test, which answers when it likes (from the main thread).
class HeldProvider final : public EmbedableContentProvider {
public:
    void prepareContent(ContentCompletion completion) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_completion = std::move(completion);
    }
    ContentCompletion take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_completion, {});
    }
    bool asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return bool(m_completion);
    }

private:
    std::mutex m_mutex;
    ContentCompletion m_completion;
};

class RecordingModel final : public ChatBotTableViewCellDelegate {
public:
    void chatBotTableViewDidFinishDisplaying(ChatBotTableViewCell &, const ChatEventPtr &event) override
    {
        calls << QStringLiteral("finished ") + event->id;
    }
    void chatBotTableViewRecievedFinalContentHeight(ChatBotTableViewCell &, qreal height) override
    {
        calls << QStringLiteral("height %1").arg(height);
    }
    void chatBotTableViewWillPrepareEmbedableContentFor(ChatBotTableViewCell &, const ChatEventPtr &event) override
    {
        calls << QStringLiteral("preparing ") + event->id;
    }
    void chatBotTableViewDidPrepareEmbedableContent(ChatBotTableViewCell &, const EmbedableContentPtr &,
                                                    const ChatEventPtr &event) override
    {
        calls << QStringLiteral("prepared ") + event->id;
    }
    void chatBotTableViewFailedToPrepareEmbedableContentWith(ChatBotTableViewCell &, const AnyError &,
                                                             const ChatEventPtr &event) override
    {
        calls << QStringLiteral("failed ") + event->id;
    }
    QStringList calls;
};

} // namespace

// Dots while the content is prepared, however long; then measure (width less 60, plus 110) and
// type. A cell reused for another row before the provider answers drops the late answer: the
// row it now shows is not touched and nothing is reported for the row it left.
TEST(ChatBotTableViewCell, PreparingContentAndALateAnswerForARowThatLeft)
{
    ManualClockInstalled installed;
    ChatBotTableViewCell cell;
    cell.resize(375, 300);
    RecordingModel model;
    cell.setDelegate(&model);

    auto provider = std::make_shared<HeldProvider>();
    auto slow = operatorMessage(QStringLiteral("slow"), {QStringLiteral("Verkstedet ligger {distance} unna.")});
    slow->embedableContentProvider = provider;
    cell.configure(slow);
    EXPECT_EQ(cell.contentState(), EmbedaleContentPreperationState::State::PreparingContent);
    EXPECT_EQ(cell.animationContainerHeight(), 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->asked(); }, 5000));
    installed.clock->advance(600); // ten minutes of dots
    EXPECT_EQ(cell.animationContainerHeight(), 20);
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("preparing slow")});

    // The row scrolls away; the cell comes back for another row that is shown at once.
    cell.prepareForReuse();
    auto shown = operatorMessage(QStringLiteral("shown"), {QStringLiteral("Hei")});
    shown->isDisplayedOnce = true;
    cell.configure(shown);
    ASSERT_EQ(model.calls.size(), 2);
    EXPECT_TRUE(model.calls.last().startsWith(QStringLiteral("height ")));
    const qreal reported = model.calls.last().mid(7).toDouble();
    const qreal measured = cell.genericMessageContentView()->calculatedHeight(shown, nullptr, 375 - 60);
    EXPECT_DOUBLE_EQ(reported, measured + 110);

    // The late answer for "slow" arrives and is dropped.
    provider->take()(std::make_shared<TextContent>(PlaceholderMap{{QStringLiteral("{distance}"), QStringLiteral("2 km")}}, std::nullopt),
                     std::nullopt);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.calls.size(), 2) << qPrintable(model.calls.join('\n'));
    EXPECT_EQ(cell.contentState(), EmbedaleContentPreperationState::State::ContentPrepared);
}

// Once the first line shows, the cell lays itself out over 0.3 s: a part that stands elsewhere
// moves to its place instead of jumping there.
TEST(ChatBotTableViewCell, TheFirstLineLaysTheCellOutAnimated)
{
    ManualClockInstalled installed;
    ChatBotTableViewCell cell;
    cell.resize(375, 300);
    RecordingModel model;
    cell.setDelegate(&model);
    cell.configure(operatorMessage(QStringLiteral("greeting"), {QStringLiteral("Hei der du")}));
    GenericMessageContentView *host = cell.genericMessageContentView();
    const QRect place = host->geometry();
    ASSERT_EQ(place, QRect(20, 5, 315, 190));
    const QRect elsewhere(20, 5, 315, 40);
    host->setGeometry(elsewhere);

    // Three words are typed for 3 × 60 / 636 s; the typing leaves the host where it stands.
    installed.clock->advance(0.25);
    EXPECT_EQ(host->geometry(), elsewhere);
    installed.clock->advance(0.04);
    ASSERT_TRUE(model.calls.contains(QStringLiteral("finished greeting"))) << qPrintable(model.calls.join('\n'));
    installed.clock->advance(0.15);
    EXPECT_GT(host->height(), elsewhere.height());
    EXPECT_LT(host->height(), place.height());
    installed.clock->advance(0.2);
    EXPECT_EQ(host->geometry(), place);
}
