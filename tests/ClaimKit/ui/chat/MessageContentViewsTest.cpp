/*
 * Loads text and picture bubbles into a host view, measures them, fills them and compares the
 * result with heights worked out on the spot. Expected heights come from the shared text measurer:
 * the text gets the bubble's width less 40, and 40 is added to its height. Some tests go through
 * the host, which builds a view from its nib name; others take bubbles straight from the screen
 * registry and save a picture of them. Animated display runs on a manual clock, so time moves when
 * a test advances it.
 */
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/chat/MMSContentView.h"
#include "ClaimKit/ui/chat/MessageBubble.h"
#include "ClaimKit/ui/chat/SMSContentView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibRegistry.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "platform/ui/TextMeasurer.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"

#include "RecordingHostCell.h"
#include "Screenshots.h"

#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace ck;

namespace messagecontentviewstest {

const PlaceholderMap distance{{QStringLiteral("{distance}"), QStringLiteral("2,4 km")}};
// The token sits in the first line, so a test can tell filled text from raw text, both when
// measured and when shown.
const QStringList workshopLines{QStringLiteral("Nærmeste verksted ligger {distance} unna."),
                                QStringLiteral("Vil du at vi bestiller time?")};
// Message lines are joined with a blank line between them, and the token has become "2,4 km".
// Measured and shown text are both held against this one string.
const QString filledWorkshopText =
    QStringLiteral("Nærmeste verksted ligger 2,4 km unna.\n\nVil du at vi bestiller time?");

QImage illustration()
{
    // A new QImage has undefined pixels, so the fill has to come before anything is drawn on it.
    QImage image(320, 175, QImage::Format_ARGB32);
    image.fill(SVKFFColor::green());
    QPainter painter(&image);
    painter.setBrush(SVKFFColor::yellow());
    painter.drawEllipse(QRect(110, 40, 100, 100));
    return image;
}

// operatorMessage names the text bubble as its content view, so the identifier is replaced here to
// make the event one for a picture bubble.
ChatEventPtr pictureMessage(const QStringList &lines)
{
    auto event = operatorMessage(QStringLiteral("mms"), lines);
    event->contentIdentifier = QStringLiteral("MMSContentView");
    return event;
}

class MessageContentViewsTest : public ::testing::Test {
protected:
    // The width of 315 is the one most heights below are measured for; it leaves 275 for the text.
    MessageContentViewsTest() { host.resize(315, 400); }

    // The cast gives null when the loaded view is of another class, which the callers that assert
    // on the result rely on. The view belongs to the host and goes when the host is emptied for
    // reuse.
    template <typename View>
    View *load(const QString &name)
    {
        host.loadContentViewFrom(name);
        return qobject_cast<View *>(host.contentView());
    }

    ManualClockInstalled installed;
    // Declared after the clock it draws on and before the host that may report to it: members are
    // destroyed in reverse, so the host goes first and the clock last.
    RecordingHostCell cell{*installed.clock};
    GenericMessageContentView host;
};

// A widget that is no content view, for the nib that must be refused. Q_OBJECT in a source file
// needs the moc include at the bottom.
class PlainView : public QWidget {
    Q_OBJECT
};

// The comma expression registers the nib while static objects are set up, before a test runs; the
// constant itself just holds true.
const bool plainNib = (platform::NibRegistry::registerNib(QStringLiteral("PlainViewNib"), [] { return new PlainView; }), true);

TEST(MessageContentViewsDeathTest, ANibWhoseViewIsNoContentViewEndsTheProcess)
{
    GenericMessageContentView host;
    // EXPECT_DEATH runs its statement in a child process, so the host here stays without a view
    // and the height check below still meets an empty host.
    EXPECT_DEATH(host.loadContentViewFrom(QStringLiteral("PlainViewNib")),
                 "Failed to instantiate contentView from contentIdentifer / nib named PlainViewNib");
    EXPECT_DEATH(host.loadContentViewFrom(QStringLiteral("NoSuchNib")),
                 "Failed to instantiate contentView from contentIdentifer / nib named NoSuchNib");
    EXPECT_DEATH(host.calculatedHeight(operatorMessage(QStringLiteral("q1"), {}), nullptr, 100), "No content view");
}

TEST_F(MessageContentViewsTest, TheHostHandsItsDelegateOnOnlyWhenLoading)
{
    // The delegate has to be set before loading, because the host passes it to the view at that
    // moment.
    host.setDelegate(&cell);
    auto *first = load<SMSContentView>(QStringLiteral("SMSContentView"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->delegate(), &cell);
    EXPECT_EQ(first->parentWidget(), &host);
    // Qt puts off layout and resize work for a hidden widget, so the geometry is compared after
    // showing.
    host.show();
    EXPECT_EQ(first->geometry(), host.rect());

    host.prepareForReuse();
    EXPECT_EQ(host.contentView(), nullptr);
    host.setDelegate(nullptr);
    auto *second = load<SMSContentView>(QStringLiteral("SMSContentView"));
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(second->delegate(), nullptr);
    // Setting a delegate after loading changes the host alone; the view already loaded keeps the
    // null it was given.
    RecordingHostCell later{*installed.clock};
    host.setDelegate(&later);
    EXPECT_EQ(second->delegate(), nullptr);
}

TEST_F(MessageContentViewsTest, TheHostMeasuresAndConfiguresThroughTheLoadedView)
{
    auto *view = load<SMSContentView>(QStringLiteral("SMSContentView"));
    const auto event = operatorMessage(QStringLiteral("q1"), workshopLines);
    const auto content = std::make_shared<TextContent>(distance, std::nullopt);
    const qreal width = 315;
    // For a width of 315 the text wraps at 275, and the bubble adds 40 to the height of the text.
    const qreal expected = platform::TextMeasurer::shared()->height(filledWorkshopText, width - 40, MessageBubble::messageFont()) + 40;
    EXPECT_DOUBLE_EQ(host.calculatedHeight(event, content, width), expected);
    // A narrower column wraps into more lines.
    EXPECT_GT(host.calculatedHeight(event, content, 120), expected);

    host.configure(event, content, false);
    EXPECT_EQ(view->messageLabel()->text(), filledWorkshopText);
}

TEST_F(MessageContentViewsTest, WithoutPlaceholderTextsTheTokensStayAsWritten)
{
    auto *view = load<SMSContentView>(QStringLiteral("SMSContentView"));
    const auto event = operatorMessage(QStringLiteral("q1"), workshopLines);
    const QString raw = event->messageText();
    // No content at all and content without a placeholder map must behave alike: the raw text is
    // both measured and shown.
    for (const EmbedableContentPtr &content :
         {EmbedableContentPtr(), EmbedableContentPtr(std::make_shared<TextContent>(std::nullopt, std::nullopt))}) {
        EXPECT_DOUBLE_EQ(view->calculatedHeight(event, content, 315),
                         platform::TextMeasurer::shared()->height(raw, 275, MessageBubble::messageFont()) + 40);
        // Cleared so that the second round cannot pass on text left by the first.
        view->messageLabel()->setText(QString());
        view->configure(event, content, false);
        EXPECT_EQ(view->messageLabel()->text(), raw);
    }
}

TEST_F(MessageContentViewsTest, APictureBubbleShowsItsIllustrationWithTheFirstLine)
{
    // An animated display needs a delegate to run its typing pauses, so it is set before the view
    // is loaded.
    host.setDelegate(&cell);
    auto *view = load<MMSContentView>(QStringLiteral("MMSContentView"));
    ASSERT_NE(view, nullptr);
    const auto event = pictureMessage(workshopLines);
    const auto content = std::make_shared<TextAndImageContent>(distance, illustration(), std::nullopt);

    EXPECT_DOUBLE_EQ(view->calculatedHeight(event, content, 315),
                     175 + platform::TextMeasurer::shared()->height(filledWorkshopText, 275, MessageBubble::messageFont()) + 40);
    view->configure(event, content, true);
    EXPECT_FALSE(view->illustrationImageView()->image().has_value());
    // Both lines have six words once filled. At about 0.0943 seconds a word, the first pause ends
    // near 0.57, so 0.6 is enough for the illustration to appear; the second ends near 1.13, well
    // inside the 1.6 reached below.
    installed.clock->advance(0.6);
    EXPECT_TRUE(view->illustrationImageView()->image().has_value());
    installed.clock->advance(1);
    EXPECT_EQ(view->messageLabel()->text(), filledWorkshopText);

    // Without an image in the content there is no illustration.
    const auto noImage = std::make_shared<TextAndImageContent>(distance, std::nullopt, std::nullopt);
    // The same view is configured again, so this also proves that the earlier illustration is
    // taken away.
    view->configure(event, noImage, false);
    EXPECT_FALSE(view->illustrationImageView()->image().has_value());
}

// Text-only content in a picture bubble: the tokens are filled in the text shown as in the text
// measured, so the customer never sees a raw "{distance}" and the row fits its text.
TEST_F(MessageContentViewsTest, APictureBubbleWithTextOnlyContentFillsItsTokens)
{
    auto *view = load<MMSContentView>(QStringLiteral("MMSContentView"));
    const auto event = pictureMessage(workshopLines);
    const auto content = std::make_shared<TextContent>(distance, std::nullopt);
    view->configure(event, content, false);
    EXPECT_EQ(view->messageLabel()->text(), filledWorkshopText);
    EXPECT_FALSE(view->illustrationImageView()->image().has_value());
    // The 175 for the illustration is counted even though this content has none.
    EXPECT_DOUBLE_EQ(view->calculatedHeight(event, content, 315),
                     175 + platform::TextMeasurer::shared()->height(filledWorkshopText, 275, MessageBubble::messageFont()) + 40);
}

// Measuring and laying out are separate paths, so texts that wrap or shape unusually are run
// through both: one unbroken word of 120 letters, emoji, right-to-left script and no text.
TEST_F(MessageContentViewsTest, TheMeasuredHeightIsTheHeightTheLabelNeeds)
{
    const struct {
        const char *name;
        QString text;
    } texts[] = {
        {"long-word", QStringLiteral("Skadenummer: ") + QString(120, u'X')},
        {"emoji", QStringLiteral("Takk for at du meldte skaden 🚗💥 Vi tar kontakt 👍")},
        {"right-to-left", QStringLiteral("שלום, מה קרה לרכב שלך היום?")},
        {"empty", QString()},
    };
    QWidget column;
    setBackgroundColor(&column, SVKFFColor::offWhite());
    auto *layout = new QVBoxLayout(&column);
    for (const auto &t : texts) {
        auto *bubble = qobject_cast<SMSContentView *>(ChatScreenRegistry::shared().makeContentView(QStringLiteral("SMSContentView")));
        ASSERT_NE(bubble, nullptr);
        // An empty text becomes an event with no lines, not one with a single empty line.
        const auto event = operatorMessage(QLatin1String(t.name), t.text.isEmpty() ? QStringList() : QStringList{t.text});
        const qreal height = bubble->calculatedHeight(event, nullptr, 315);
        bubble->configure(event, nullptr, false);
        // Widget sizes are whole numbers while the measured height may be a fraction; rounding
        // down could cut off the last line.
        bubble->setFixedSize(315, int(std::ceil(height)));
        // Adding the bubble to the layout makes the column its parent, which then deletes it.
        layout->addWidget(bubble);
        // The label gets what the measurement promised: its text fits.
        bubble->layout()->activate();
        platform::Label *label = bubble->messageLabel();
        // One unit of slack allows for rounding between the measured height and the label's own.
        EXPECT_LE(label->heightForWidth(label->width()), label->height() + 1) << t.name;
        EXPECT_EQ(label->width(), 275) << t.name;
    }
    column.resize(355, 100);
    column.adjustSize();
    saveScreenshot(&column, QStringLiteral("text-bubbles"));
}

TEST_F(MessageContentViewsTest, PicturesOfBothBubbles)
{
    QWidget column;
    setBackgroundColor(&column, SVKFFColor::offWhite());
    auto *layout = new QVBoxLayout(&column);
    auto *sms = qobject_cast<SMSContentView *>(ChatScreenRegistry::shared().makeContentView(QStringLiteral("SMSContentView")));
    auto *mms = qobject_cast<MMSContentView *>(ChatScreenRegistry::shared().makeContentView(QStringLiteral("MMSContentView")));
    const auto smsEvent = operatorMessage(QStringLiteral("q1"), workshopLines);
    const auto mmsEvent = pictureMessage({QStringLiteral("Ta et bilde av skaden."), QStringLiteral("Hold telefonen stødig.")});
    const auto picture = std::make_shared<TextAndImageContent>(std::nullopt, illustration(), std::nullopt);
    // Height and display must use the same content: measuring the raw token could give a different
    // number of lines from the filled text.
    sms->setFixedSize(315, int(std::ceil(sms->calculatedHeight(smsEvent, std::make_shared<TextContent>(distance, std::nullopt), 315))));
    mms->setFixedSize(315, int(std::ceil(mms->calculatedHeight(mmsEvent, picture, 315))));
    sms->configure(smsEvent, std::make_shared<TextContent>(distance, std::nullopt), false);
    mms->configure(mmsEvent, picture, false);
    layout->addWidget(sms);
    layout->addWidget(mms);
    column.adjustSize();
    saveScreenshot(&column, QStringLiteral("operator-bubbles"));
    // Without animation the illustration is there at once, with no delegate set and no clock to
    // advance.
    EXPECT_TRUE(mms->illustrationImageView()->image().has_value());
}

} // namespace messagecontentviewstest

#include "MessageContentViewsTest.moc"
