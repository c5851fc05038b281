/*
 * Tests the picture chooser of a process-guide question, first alone in a phone-sized window and
 * then opened from a running chat. Helper functions build alternatives with plain-coloured
 * pictures and wrap them in the modal event that the screen is presented with. A tap on a cell or
 * the close button then travels two ways: to the chat, seen as receiver calls or new transcript
 * lines, and to the current report's process-guide choices. The reporter is shared by the whole
 * process, so each test creates its report before it taps or closes.
 */
#include "CameraScreenSupport.h"
#include "../chat/ChatScreenDriver.h"

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"
#include "ClaimKit/ui/camera/MultiImageCollectionViewCell.h"
#include "ClaimKit/ui/camera/MultiImageHeaderView.h"
#include "ClaimKit/ui/camera/MultiImageViewController.h"
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "Screenshots.h"

#include <QColor>

using namespace ck;
using namespace cameraui;

namespace multiimagescreentest {

// A picture of one colour, to tell the cells apart.
QImage swatch(const QColor &colour)
{
    // One even colour means that a pixel read anywhere, at whatever size the cell draws the
    // picture, identifies it.
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Label, value and code differ on purpose: code "A" gives "Etikett A" and "verdi-A", so a test can
// tell which of the three was stored as the answer. Passing nullopt makes an alternative without a
// picture.
ProcessguideAnswer alternative(const QString &code, qint64 sequence, std::optional<QImage> image)
{
    ProcessguideAnswer answer;
    answer.code = code;
    answer.label = QStringLiteral("Etikett ") + code;
    answer.value = QStringLiteral("verdi-") + code;
    answer.sequence = sequence;
    answer.image = std::move(image);
    return answer;
}

// The chooser's event for a question (the process-guide conversion makes it so).
ChatEventPtr chooserEvent(std::vector<ProcessguideAnswer> alternatives, DataType dataType = DataType::Integer)
{
    auto question = std::make_shared<ProcessguideQuestion>();
    question->code = QStringLiteral("SKADESTED");
    question->controlType = ProcessguideQuestionControlType::MultiImage;
    question->dataType = dataType;
    question->label = QStringLiteral("Hvor på bilen er skaden?");
    question->alternatives = std::move(alternatives);
    // The id is the same for each chooser event and comes back in the receiver's "completed" call.
    // The data type goes both to the question and to the event, so the two agree.
    return std::make_shared<ProcessguideChatEvent>(QStringLiteral("SKADESTED-show-multiimage"), question->label, QStringList(),
                                                   MultiImageViewController::storyboardName, ChatEventPresentationType::Modal, question->code, dataType,
                                                   ProcessguideQuestionControlType::MultiImage, false, true, question);
}

// Gives each test a newly created report and a window of its own, so the choices counted at the
// end come from that test's taps.
class MultiImageScreenTest : public ::testing::Test {
protected:
    MultiImageScreenTest()
    {
        IncidentReporter &reporter = IncidentReporter::currentReporter();
        reporter.prepareForCreatingReport(nullptr);
        reporter.createReportWithPreparedRisc(IncidentReport::GenericCI);
    }

    // Waits with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value. The layout is forced before returning, so that callers can ask for cells and frames
    // straight away.
    MultiImageViewController *open(const ChatEventPtr &event)
    {
        auto *screen = phone.present<MultiImageViewController>(event);
        EXPECT_TRUE(phone.waitFor([&] { return screen->isAppeared(); }));
        screen->multiImageCollectionView()->layoutIfNeeded();
        return screen;
    }

    // A missing cell or picture gives an invalid QColor, which equals none of the expected
    // colours, so the comparison fails instead of a null pointer being followed.
    static QColor shownColour(MultiImageViewController &screen, int item)
    {
        auto *cell = qobject_cast<MultiImageCollectionViewCell *>(
            screen.multiImageCollectionView()->cellForItem(platform::IndexPath::forItem(item)));
        return cell && cell->image()->image() ? cell->image()->image()->pixelColor(10, 10) : QColor();
    }

    // Refers to the current report's own list, so a later call sees what a tap has added. It needs
    // the report that the constructor created.
    const std::vector<ProccessguideChoice> &choices() const
    {
        return IncidentReporter::currentReporter().currentReport()->processGuideChoices;
    }

    PresentingWindow phone;
};

// Pictures in the order of their sequence under the question's label, three to a row; a tap
// stores the picked alternative's code as a text answer and hands the event back once the screen
// has gone.
TEST_F(MultiImageScreenTest, ShowsThePicturesInSequenceAndATapAnswersWithThatAlternativesCode)
{
    // Indexed by sequence minus one. The alternatives are passed in the order C, A, B, E, D, so
    // item i shows colours[i] only if the screen sorts them by sequence.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    auto *screen = open(chooserEvent({alternative("C", 3, swatch(colours[2])), alternative("A", 1, swatch(colours[0])),
                                      alternative("B", 2, swatch(colours[1])), alternative("E", 5, swatch(colours[4])),
                                      alternative("D", 4, swatch(colours[3]))}));
    EXPECT_EQ(screen->headerView()->headerLabel()->text(), QStringLiteral("Hvor på bilen er skaden?"));
    ASSERT_EQ(screen->multiImageCollectionView()->numberOfItemsInSection(0), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shownColour(*screen, i), colours[i]) << "picture " << i;
    // Three squares across the phone's 390 points: (390 - 4 x 25) / 3 each.
    const QRectF first = screen->multiImageCollectionView()->frameForItem(platform::IndexPath::forItem(0));
    // Each side is 290 / 3, about 96.67, so the third picture ends at 25 + 3 x 96.67 + 2 x 25 =
    // 365, one margin short of the edge. The fourth opens the next row.
    const QRectF third = screen->multiImageCollectionView()->frameForItem(platform::IndexPath::forItem(2));
    const QRectF fourth = screen->multiImageCollectionView()->frameForItem(platform::IndexPath::forItem(3));
    EXPECT_NEAR(first.width(), (390.0 - 100) / 3, 0.01);
    EXPECT_EQ(first.width(), first.height());
    EXPECT_NEAR(first.left(), 25, 0.01);
    EXPECT_NEAR(third.right(), 390 - 25, 0.01);
    EXPECT_NEAR(fourth.top(), first.bottom() + 25, 0.01);
    const QRectF second = screen->multiImageCollectionView()->frameForItem(platform::IndexPath::forItem(1));
    // The fifth picture is second in a row of two. Kept to the columns it starts at 25 + 96.67 +
    // 25, about 146.67; a row spread to both edges would put it at about 268.33.
    const QRectF fifth = screen->multiImageCollectionView()->frameForItem(platform::IndexPath::forItem(4));
    EXPECT_NEAR(fifth.left(), second.left(), 0.05) << "a short last row keeps to the columns";
    // The label's text has room inside the border's insets.
    const auto *label = screen->headerView()->headerLabel();
    EXPECT_GE(label->textRect().height(), label->heightForWidth(label->textRect().width()));
    saveScreenshot(&phone.window, QStringLiteral("image-chooser"));

    // The pictures lie on the kit's off-white: between two of them, and below the last row.
    auto *collection = screen->multiImageCollectionView();
    const QImage picture = phone.window.grab().toImage();
    // Goes from content coordinates to the viewport by taking off the scroll offset, then to the
    // window, then to pixels: the grabbed picture is in device pixels, so at a ratio of 2 the
    // window point (10, 20) is pixel (20, 40).
    const auto onScreen = [&](QPointF inContent) {
        const QPoint inView = (inContent - collection->contentOffset()).toPoint();
        return collection->viewport()->mapTo(&phone.window, inView) * picture.devicePixelRatio();
    };
    // Compared as text such as "#ff0000", so a failure prints readable colours.
    const auto colourAt = [&](QPointF inContent) { return picture.pixelColor(onScreen(inContent)).name().toStdString(); };
    EXPECT_EQ(colourAt({(first.right() + second.left()) / 2, first.center().y()}), "#fffffa");
    EXPECT_EQ(colourAt({second.center().x(), fifth.bottom() + 12}), "#fffffa");
    // Finding the picture's own colour here shows that the mapping hits the intended spots, which
    // the two background checks rely on.
    EXPECT_EQ(colourAt(first.center()), colours[0].name().toStdString());

    auto *cell = screen->multiImageCollectionView()->cellForItem(platform::IndexPath::forItem(0));
    ASSERT_TRUE(cell);
    QTest::mouseClick(cell, Qt::LeftButton);
    ASSERT_TRUE(phone.waitFor([&] { return !phone.receiver.calls.isEmpty(); }));
    EXPECT_EQ(phone.receiver.calls, QStringList{QStringLiteral("completed SKADESTED-show-multiimage")});
    EXPECT_FALSE(phone.receiver.stillPresented);
    ASSERT_EQ(choices().size(), 1u);
    EXPECT_EQ(choices()[0].questionCode, QStringLiteral("SKADESTED"));
    // The code is stored, not "verdi-A" or "Etikett A", and its type is String although the
    // question was built as Integer.
    EXPECT_EQ(choices()[0].answerValues, QStringList{QStringLiteral("A")});
    EXPECT_EQ(choices()[0].dataType, DataType::String);
    EXPECT_EQ(choices()[0].controlType, ProcessguideQuestionControlType::MultiImage);
}

// One alternative without a picture: no pictures at all, since a picture must stand for the
// alternative at its place. The customer can only close, which stores nothing.
TEST_F(MultiImageScreenTest, AnAlternativeWithoutAPictureShowsNoneAndClosingStoresNothing)
{
    // A has a picture, yet it is not shown either: the one gap at B leaves the screen without a
    // view model.
    auto *screen = open(chooserEvent({alternative("A", 1, swatch(Qt::red)), alternative("B", 2, std::nullopt)}));
    EXPECT_FALSE(screen->viewModel());
    EXPECT_EQ(screen->multiImageCollectionView()->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(screen->headerView()->isVisible());
    saveScreenshot(&phone.window, QStringLiteral("image-chooser-without-pictures"));
    screen->closeButtonItem()->trigger();
    // The cancel is reported at once, before the screen has gone, unlike a completed pick.
    EXPECT_EQ(phone.receiver.calls, QStringList{QStringLiteral("canceled")});
    ASSERT_TRUE(phone.waitFor([&] { return !phone.presented(); }));
    EXPECT_TRUE(choices().empty());
}

// A question whose button opens the chooser, and the thanks after it.
class ChooserStepStore final : public DefaultChatEventStoreType {
public:
    // Links the steps by id: the button on q1 leads to the chooser's id, and the chooser continues
    // to q3. That link is written into the event passed in, so the caller's chooser changes too.
    explicit ChooserStepStore(ChatEventPtr chooser)
    {
        auto question = std::make_shared<ChatEvent>();
        question->id = QStringLiteral("q1");
        question->messageLines = {QStringLiteral("Hvor på bilen er skaden?")};
        question->contentIdentifier = QStringLiteral("SMSContentView");
        question->actionIds = QStringList{QStringLiteral("q1-a1")};
        chooser->continuingEventId = QStringLiteral("q3");
        auto thanks = std::make_shared<ChatEvent>();
        thanks->id = QStringLiteral("q3");
        thanks->messageLines = {QStringLiteral("Takk.")};
        thanks->contentIdentifier = QStringLiteral("SMSContentView");
        events = {question, chooser, thanks};
        actions = {std::make_shared<ButtonInputAction>(QStringLiteral("q1-a1"), QStringLiteral("Åpne vindu for å svare"),
                                                       chooser->id, true, nullptr, std::any(), true, QVariant())};
    }
};

// The chat opens the chooser for the question's modal event and goes on after the pick.
TEST(MultiImageFromTheChat, ThePickedPictureAnswersTheQuestionAndTheChatGoesOn)
{
    // B is listed first but has sequence 2, so it ends up as item 1, the cell tapped below.
    auto chooser = chooserEvent({alternative("B", 2, swatch(Qt::green)), alternative("A", 1, swatch(Qt::red))});
    chatui::ChatScreenDriver chat(std::make_shared<ChooserStepStore>(chooser), QStringLiteral("image-chooser-chat"));
    IncidentReporter::currentReporter().createReportWithPreparedRisc(IncidentReport::GenericCI);
    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a1")));
    MultiImageViewController *screen = nullptr;
    ASSERT_TRUE(chat.waitFor([&] {
        // The chooser is the first controller inside a presented navigation controller. The
        // pointer is set anew on each poll and stays null until that controller is there.
        auto *navigation = qobject_cast<platform::NavigationController *>(chat.screen->presentedViewController());
        screen = navigation ? dynamic_cast<MultiImageViewController *>(navigation->viewControllers().front()) : nullptr;
        return screen && screen->isAppeared();
    }));
    screen->multiImageCollectionView()->layoutIfNeeded();
    chat.shot(QStringLiteral("open"));
    auto *second = screen->multiImageCollectionView()->cellForItem(platform::IndexPath::forItem(1));
    ASSERT_TRUE(second);
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcriptHas(QStringLiteral("bot: Takk.")); }))
        << qPrintable(chat.transcript().join('\n'));
    const auto &choices = IncidentReporter::currentReporter().currentReport()->processGuideChoices;
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].answerValues, QStringList{QStringLiteral("B")});
}

} // namespace multiimagescreentest
