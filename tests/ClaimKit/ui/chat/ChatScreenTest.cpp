#include "ChatScreenDriver.h"

#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "ClaimKit/ui/input/ChatInputControllerView.h"
#include "ClaimKit/ui/input/ChatInputView.h"
#include "ClaimKit/ui/input/ListInputControllerView.h"
#include "ClaimKit/ui/input/ListInputMultiselectHeaderView.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/kit/TypingDotsAnimationView.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

using namespace ck;
using chatui::ChatScreenDriver;

namespace {

// A plain store of the given events; content for the event "broken" fails to prepare when asked.
class ListStore final : public DefaultChatEventStoreType {
public:
    explicit ListStore(std::vector<ChatEventPtr> scripted, bool failBroken = false)
    {
        events = std::move(scripted);
        if (failBroken)
            embedableContentProviderStore = std::make_shared<FailingProviders>();
    }

private:
    class FailingProviders final : public EmbedableContentProviderStore {
    public:
        EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const override;
    };
};

class FailingProvider final : public EmbedableContentProvider {
public:
    void prepareContent(ContentCompletion completion) override
    {
        completion(nullptr, EmbedableContentProviderError::failedToProvideContent(QStringLiteral("no workshop near")));
    }
};

ChatEventPtr message(const QString &id, QStringList lines, const QString &content = QStringLiteral("SMSContentView"))
{
    auto event = std::make_shared<ChatEvent>();
    event->id = id;
    event->messageLines = std::move(lines);
    event->contentIdentifier = content;
    event->continuingEventId = QStringLiteral("next");
    return event;
}

EmbedableContentProviderPtr ListStore::FailingProviders::embedableContentProvider(const QString &eventId) const
{
    return eventId == QStringLiteral("broken") ? std::make_shared<FailingProvider>() : nullptr;
}

const QString errorLine = QStringLiteral("bot: ") + ChatController::errorEvent()->messageLines.join(u' ');

} // namespace

// A customer goes through the shared claim steps in demo mode (no network): the date, what
// happened, the kind of damage, the saved claim and on to the summary. Each operator message comes
// after its typing pause, each answer as the customer's bubble, and the answer buttons go once used.
TEST(ChatScreen, SharedClaimStepsInDemoModeFromTheFirstMessageToTheSummary)
{
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("shared-steps"));
    ASSERT_TRUE(chat.screen);

    // The first message types before it shows: the dots run, the label is still empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.model().elementCount() == 1; }, 10000));
    auto *cell = qobject_cast<ChatBotTableViewCell *>(chat.table().cellForRow(platform::IndexPath::forRow(0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->animationContainerHeight(), ChatBotTableViewCell::Config::Constants::animationContainerMaxHeightConstant);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ck::alpha(cell) == 1.0; }, 5000));
    chat.shot(QStringLiteral("typing"));

    // Pacing: the line shows after its typing time (3 words), the answers half a second later.
    chat.installed.clock->advance(3 * 60.0 / 636 - 0.01);
    EXPECT_FALSE(chat.model().elementAt(0)->isDisplayedOnce);
    chat.installed.clock->advance(0.02);
    ASSERT_TRUE(chat.model().elementAt(0)->isDisplayedOnce);
    chat.installed.clock->advance(ChatViewController::displayPause - 0.03);
    QCoreApplication::processEvents();
    EXPECT_EQ(chat.table().tableFooterView(), nullptr);

    ASSERT_TRUE(chat.answer(QStringLiteral("q1-a1"))) << qPrintable(chat.transcript().join('\n'));
    EXPECT_EQ(cell->animationContainerHeight(), 0);
    chat.shot(QStringLiteral("date-question"));

    ASSERT_TRUE(chat.answer(QStringLiteral("AR1000"))) << qPrintable(chat.transcript().join('\n'));
    chat.shot(QStringLiteral("what-happened"));
    ASSERT_TRUE(chat.answer(QStringLiteral("MV004"))) << qPrintable(chat.transcript().join('\n'));
    chat.shot(QStringLiteral("kind-of-damage"));
    // The car flow's workshop order runs between the save step and the summary; these steps leave
    // it out, so the customer's workshop is chosen here, before the summary's card is prepared.
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q2-a1")) != nullptr; }));
    auto *orderable = dynamic_cast<CIPSVWorkshopOrderable *>(IncidentReporter::currentReporter().currentReport().get());
    ASSERT_TRUE(orderable);
    orderable->selectedWorkshop = CIPSVWorkshop{"7", "Byens Bilverksted", "Verkstedveien 2", "0580", "Oslo", "22000000"};
    ASSERT_TRUE(chat.answer(QStringLiteral("q2-a1"))) << qPrintable(chat.transcript().join('\n'));
    // The summary's status card shows and reports that it is done: the chat goes on to its last
    // message and the end button, and never to the error step.
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("end-chat-action")) != nullptr; }))
        << qPrintable(chat.transcript().join('\n'));
    chat.settle();
    chat.shot(QStringLiteral("summary"));

    const QStringList rows = chat.transcript();
    const QStringList expected{
        QStringLiteral("bot: Når skjedde skaden?"),
        QStringLiteral("customer: I dag"),
        QStringLiteral("bot: Takk! Da noterer jeg at skaden skjedde {incidentDate}."),
        QStringLiteral("bot: Hva har skjedd? Velg det som passer best."),
        QStringLiteral("customer: Kollisjon eller påkjørsel"),
        QStringLiteral("bot: Hva slags skade gjelder det?"),
        QStringLiteral("customer: Kollisjon med annet kjøretøy"),
        QStringLiteral("bot: Takk for svarene! Nå sender jeg skademeldingen din til oss."),
        QStringLiteral("bot: Skademeldingen er sendt, og saken din er registrert hos oss. Vil du fortsette, eller er du "
                       "ferdig for nå?"),
        QStringLiteral("customer: Fortsett"),
        QStringLiteral("bot: "),
        QStringLiteral("bot: Det var alt! Du finner saken din under skadene dine i oversikten. Ha en fin dag videre."),
    };
    EXPECT_EQ(rows, expected) << qPrintable(rows.join('\n'));
    EXPECT_FALSE(chat.transcriptHas(errorLine));
    auto *card = chat.window.findChild<platform::Label *>(QStringLiteral("workshopNameLabel"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(), QStringLiteral("Byens Bilverksted"));
    EXPECT_EQ(chat.model().elementAt(10)->contentHeight, 321.0 + 5 + 34);
    // The demo created the incident.
    auto report = IncidentReporter::currentReporter().currentReport();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->createdIncidentResponse.has_value());

    // Every answered row got its measured height (none kept the default).
    chat.table().reloadData();
    for (int row = 0; row < chat.model().elementCount(); ++row) {
        const ChatEventPtr event = chat.model().elementAt(row);
        if (!event->isDisplayedOnce)
            continue;
        ASSERT_TRUE(event->contentHeight.has_value()) << row;
        EXPECT_DOUBLE_EQ(chat.table().rectForRow(platform::IndexPath::forRow(row)).height(), *event->contentHeight) << row;
    }
    // 1 000-row chats aside, the table holds a screen's worth of cells.
    EXPECT_LE(chat.table().cellWidgetCount(), 25);
}

// The keyboard moves the rows up by its height, and back down when it goes; the footer is hidden
// (alpha 0) in place while a modal step runs, and the section footer is 1 high.
TEST(ChatScreen, KeyboardInsetsAndHiddenFooter)
{
    ChatScreenDriver chat(std::make_shared<chatui::SharedClaimSteps>(), QStringLiteral("insets"));
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerButton(QStringLiteral("q1-a1")) != nullptr; }));

    const QRect keyboard(0, 844 - platform::Keyboard::kHeight, 390, platform::Keyboard::kHeight);
    platform::NotificationCenter::defaultCenter().post(platform::Keyboard::WillShowNotification, nullptr,
                                                       {{platform::Keyboard::FrameEndUserInfoKey, keyboard}});
    EXPECT_EQ(chat.table().contentInset(), QMarginsF(0, 0, 0, platform::Keyboard::kHeight));
    chat.shot(QStringLiteral("keyboard-shown"));
    // A notification without the frame changes nothing.
    platform::NotificationCenter::defaultCenter().post(platform::Keyboard::WillShowNotification, nullptr, {});
    EXPECT_EQ(chat.table().contentInset(), QMarginsF(0, 0, 0, platform::Keyboard::kHeight));
    platform::NotificationCenter::defaultCenter().post(platform::Keyboard::WillHideNotification, nullptr, {});
    EXPECT_EQ(chat.table().contentInset(), QMarginsF());

    QWidget *footer = chat.table().tableFooterView();
    ASSERT_TRUE(footer);
    chat.screen->hideCurrentActions();
    EXPECT_EQ(chat.table().tableFooterView(), footer);
    EXPECT_EQ(ck::alpha(footer), 0);
    chat.shot(QStringLiteral("footer-hidden"));
    EXPECT_EQ(chat.model().tableViewHeightForFooterInSection(&chat.table(), 0), ChatTableViewViewModel::footerHeight);
}

// A message whose content cannot be prepared, and one naming a content view this build does not
// have (or a view that is no content view), lose their rows and bring the chat's error step instead of ending the app.
TEST(ChatScreen, ContentThatCannotBePreparedRemovesItsRowAndShowsTheErrorStep)
{
    struct Case {
        const char *name;
        std::function<void(ChatEventPtr &)> breakIt;
        bool failingProvider;
    };
    const std::vector<Case> cases{
        {"failing-provider", [](ChatEventPtr &) {}, true},
        {"unknown-content-view", [](ChatEventPtr &event) { event->contentIdentifier = QStringLiteral("NoSuchContentView"); }, false},
        {"no-content-view", [](ChatEventPtr &event) { event->contentIdentifier.reset(); }, false},
        // A view the screens have, but no content view: a table cell.
        {"cell-as-content-view", [](ChatEventPtr &event) { event->contentIdentifier = QStringLiteral("ChatBotTableViewCell"); }, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ChatEventPtr broken = message(QStringLiteral("broken"), {QStringLiteral("Dette kan ikke vises.")});
        testCase.breakIt(broken);
        broken->continuingEventId.reset();
        auto first = message(QStringLiteral("first"), {QStringLiteral("Hei!")});
        first->continuingEventId = QStringLiteral("broken");
        ChatScreenDriver chat(std::make_shared<ListStore>(std::vector<ChatEventPtr>{first, broken}, testCase.failingProvider),
                              QStringLiteral("error-") + QLatin1String(testCase.name));
        ASSERT_TRUE(chat.waitFor([&] { return chat.transcriptHas(errorLine); })) << qPrintable(chat.transcript().join('\n'));
        EXPECT_EQ(chat.transcript(), (QStringList{QStringLiteral("bot: Hei!"), errorLine}));
        EXPECT_TRUE(chat.answer(ChatController::errorActionId()));
        chat.shot(QStringLiteral("error-step"));
    }
}

// Long words, emoji, right-to-left text and an empty message are laid out: each row gets a height
// that holds its text, and the chat goes on to the next.
TEST(ChatScreen, UnusualTextsAreLaidOutAndTheChatGoesOn)
{
    const QString longWord = QString(400, QLatin1Char('x'));
    std::vector<ChatEventPtr> events{
        message(QStringLiteral("long"), {longWord}),
        message(QStringLiteral("emoji"), {QStringLiteral("🚗💥🙈 Oi! 👍🏽👨‍👩‍👧")}),
        message(QStringLiteral("rtl"), {QStringLiteral("مرحبا، كيف يمكنني مساعدتك اليوم؟"), QStringLiteral("שלום")}),
        message(QStringLiteral("empty"), {}),
        message(QStringLiteral("last"), {QStringLiteral("Ferdig.")}),
    };
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        events[i]->continuingEventId = events[i + 1]->id;
    events.back()->continuingEventId.reset();
    ChatScreenDriver chat(std::make_shared<ListStore>(events), QStringLiteral("unusual"));
    ASSERT_TRUE(chat.waitFor([&] {
        return chat.model().elementCount() == 5 && chat.model().elementAt(4)->isDisplayedOnce;
    })) << qPrintable(chat.transcript().join('\n'));
    chat.shot(QStringLiteral("all-shown"));
    const qreal minimum = ChatBotTableViewCell::Config::Constants::messageContentViewTopMargin
                          + ChatBotTableViewCell::Config::Constants::messageContentViewBottomMargin;
    for (int row = 0; row < 5; ++row) {
        const ChatEventPtr event = chat.model().elementAt(row);
        ASSERT_TRUE(event->contentHeight.has_value()) << row;
        EXPECT_GE(*event->contentHeight, minimum) << row;
    }
    // 400 characters without a break wrap inside the word: several lines, not one clipped line.
    EXPECT_GT(*chat.model().elementAt(0)->contentHeight, *chat.model().elementAt(4)->contentHeight + 60);
}

// While the first line of a message is typed, its row (already as tall as the whole message) shows
// the typing dots where the bubble will be and no bubble; the bubble comes with its first line.
TEST(ChatScreen, AMessageShowsNoEmptyBubbleBeforeItsFirstLine)
{
    auto greeting = message(QStringLiteral("greeting"), {QStringLiteral("Hei!")});
    greeting->continuingEventId = QStringLiteral("second");
    auto second = message(QStringLiteral("second"),
                          {QStringLiteral("Jeg hjelper deg gjerne med å melde skaden på bilen din, det tar bare et par minutter."),
                           QStringLiteral("Først noen spørsmål om hva som skjedde.")});
    second->continuingEventId.reset();
    ChatScreenDriver chat(std::make_shared<ListStore>(std::vector<ChatEventPtr>{greeting, second}), QStringLiteral("first-line"));

    // The second row is there and types its first line.
    ChatBotTableViewCell *cell = nullptr;
    ASSERT_TRUE(chat.waitFor([&] {
        if (chat.model().elementCount() < 2 || !chat.model().elementAt(0)->isDisplayedOnce)
            return false;
        cell = qobject_cast<ChatBotTableViewCell *>(chat.table().cellForRow(platform::IndexPath{0, 1}));
        return cell && cell->genericMessageContentView()->contentView() && cell->animationContainerHeight() > 0
               && cell->height() > 200;
    })) << qPrintable(chat.transcript().join('\n'));
    auto differsFromTheRowsBackground = [&] {
        QCoreApplication::processEvents();
        const QImage frame = chat.window.grab().toImage();
        const QWidget *host = cell->genericMessageContentView();
        const QRect place(host->mapTo(&chat.window, QPoint()), host->size());
        const QWidget *dots = cell->findChild<QWidget *>(QStringLiteral("typingAnimationViewContainer"));
        const QRect dotsPlace = dots->isVisible() ? QRect(dots->mapTo(&chat.window, QPoint()), dots->size()) : QRect();
        const int background = cell->mapTo(&chat.window, QPoint(5, 0)).x();
        int differing = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                if (!dotsPlace.contains(x, y) && frame.pixel(x, y) != frame.pixel(background, y))
                    ++differing;
            }
        }
        return differing;
    };
    chat.shot(QStringLiteral("typing-first-line"));
    EXPECT_EQ(differsFromTheRowsBackground(), 0) << "an empty bubble";
    const QWidget *dots = cell->findChild<QWidget *>(QStringLiteral("typingAnimationViewContainer"));
    EXPECT_LT(dots->y(), cell->genericMessageContentView()->y() + 20) << "the dots stand where the bubble will be";

    const auto *label = cell->findChild<platform::Label *>(QStringLiteral("messageLabel"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->text().isEmpty());
    ASSERT_TRUE(chat.waitFor([&] { return !label->text().isEmpty(); }));
    chat.shot(QStringLiteral("first-line"));
    EXPECT_GT(differsFromTheRowsBackground(), 1000) << "the bubble with its first line";
    // The dots of the next line stand below the bubble, clear of its text.
    ASSERT_TRUE(chat.waitFor([&] { return dots->isVisible(); }));
    EXPECT_GE(dots->y(), cell->genericMessageContentView()->geometry().bottom());
}

namespace answerarea {

ChatEventPtr scripted(const QString &id, QStringList lines, std::optional<QString> next, QStringList actionIds = {},
                   const QString &control = QStringLiteral("ButtonInput"))
{
    auto made = std::make_shared<ChatEvent>();
    made->id = id;
    made->messageLines = std::move(lines);
    made->contentIdentifier = QStringLiteral("SMSContentView");
    made->continuingEventId = std::move(next);
    if (!actionIds.isEmpty())
        made->actionIds = actionIds;
    made->controllType = control;
    return made;
}

ChatEventActionPtr button(const QString &id, const QString &title, const QString &next)
{
    return std::make_shared<ButtonInputAction>(id, title, next, false, nullptr, std::any(), true, QVariant(title));
}

// Four questions whose answer areas differ (two buttons, four buttons, a text field, a list),
// each after messages long enough that the chat has scrolled well past its first screen.
class FourQuestions final : public DefaultChatEventStoreType {
public:
    FourQuestions()
    {
        const QStringList longLines{
            QStringLiteral("Vi trenger noen opplysninger om skaden før vi kan behandle saken din."),
            QStringLiteral("Svarene dine lagres underveis, så du kan gå tilbake og se over dem senere."),
            QStringLiteral("Det tar bare noen minutter, og du kan når som helst ringe oss om du står fast.")};
        events = {scripted(QStringLiteral("m1"), longLines, QStringLiteral("m2")),
                  scripted(QStringLiteral("m2"), longLines, QStringLiteral("two")),
                  scripted(QStringLiteral("two"), {QStringLiteral("Var noen andre involvert?")}, std::nullopt,
                        {QStringLiteral("two-yes"), QStringLiteral("two-no")}),
                  scripted(QStringLiteral("m3"), longLines, QStringLiteral("four")),
                  scripted(QStringLiteral("four"), {QStringLiteral("Hva slags skade gjelder det?")}, std::nullopt,
                        {QStringLiteral("four-1"), QStringLiteral("four-2"), QStringLiteral("four-3"), QStringLiteral("four-4")}),
                  scripted(QStringLiteral("text"), {QStringLiteral("Hvor skjedde det?")}, std::nullopt,
                        {QStringLiteral("text-place")}, QStringLiteral("TextInput")),
                  scripted(QStringLiteral("m4"), longLines, QStringLiteral("list")),
                  scripted(QStringLiteral("list"), {QStringLiteral("Hvilket land var du i?")}, std::nullopt,
                        {QStringLiteral("list-country")}, QStringLiteral("ListInput")),
                  scripted(QStringLiteral("end"), {QStringLiteral("Takk for svarene!")}, std::nullopt)};
        actions = {button(QStringLiteral("two-yes"), QStringLiteral("Ja"), QStringLiteral("m3")),
                   button(QStringLiteral("two-no"), QStringLiteral("Nei"), QStringLiteral("m3")),
                   button(QStringLiteral("four-1"), QStringLiteral("Kollisjon"), QStringLiteral("text")),
                   button(QStringLiteral("four-2"), QStringLiteral("Glass"), QStringLiteral("text")),
                   button(QStringLiteral("four-3"), QStringLiteral("Hærverk"), QStringLiteral("text")),
                   button(QStringLiteral("four-4"), QStringLiteral("Påkjørsel av dyr"), QStringLiteral("text")),
                   std::make_shared<TextInputAction>(QStringLiteral("text-place"), QStringLiteral("Sted"), QStringLiteral("m4"),
                                                     false, nullptr, std::any(), true, nullptr)};
        std::vector<ListInputValue> countries;
        for (const char *country : {"Norge", "Sverige", "Danmark", "Finland", "Island", "Tyskland"})
            countries.push_back({QString::fromUtf8(country), QString::fromUtf8(country)});
        actions.push_back(std::make_shared<ListInputAction>(true, QStringLiteral("list-country"), QStringLiteral("Land"),
                                                            QStringLiteral("end"), false, nullptr, std::any(), countries));
    }
};

} // namespace answerarea

// After every question the whole answer area lies inside the part of the window the customer
// sees (above the keyboard while it is up), however far the chat has scrolled and whatever the
// answer area holds.
TEST(ChatScreen, EveryQuestionsAnswerAreaLiesInsideTheWindow)
{
    ChatScreenDriver chat(std::make_shared<answerarea::FourQuestions>(), QStringLiteral("answer-area"));
    auto expectInView = [&](ChatInputControllType kind, const QString &step) {
        const bool inView = chat.waitFor([&] { return chat.answerAreaRestsInView(kind); });
        chat.shot(step);
        return inView;
    };

    ASSERT_TRUE(expectInView(ChatInputControllType::ButtonInput, QStringLiteral("two-buttons")));
    EXPECT_GT(chat.table().contentOffset().y(), 0) << "the chat has scrolled";
    ASSERT_TRUE(chat.answer(QStringLiteral("two-no")));

    ASSERT_TRUE(expectInView(ChatInputControllType::ButtonInput, QStringLiteral("four-buttons")));
    ASSERT_TRUE(chat.answerButton(QStringLiteral("four-4")));
    ASSERT_TRUE(chat.answer(QStringLiteral("four-4")));

    ASSERT_TRUE(expectInView(ChatInputControllType::TextInput, QStringLiteral("text-field")));
    auto *field = chat.window.findChild<SVKFFTextField *>(QStringLiteral("textField-text-place"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(chat.waitFor([&] { return field->isFirstResponder() && chat.window.keyboard()->isVisible(); }));
    ASSERT_TRUE(expectInView(ChatInputControllType::TextInput, QStringLiteral("text-field-keyboard")));
    // The keyboard goes, and comes back when the customer taps the field again: the field stays above it.
    field->inputTextField()->clearFocus();
    ASSERT_TRUE(chat.waitFor([&] { return !chat.window.keyboard()->isVisible(); }));
    QTest::mouseClick(field->inputTextField(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.window.keyboard()->isVisible(); }));
    ASSERT_TRUE(expectInView(ChatInputControllType::TextInput, QStringLiteral("text-field-keyboard-again")));
    QTest::keyClicks(field->inputTextField(), QStringLiteral("Oslo"));
    QTest::keyClick(field->inputTextField(), Qt::Key_Return);

    ASSERT_TRUE(expectInView(ChatInputControllType::ListInput, QStringLiteral("list")));
    auto *list = chat.window.findChild<ListInputControllerView *>();
    ASSERT_TRUE(list);
    platform::TableViewCell *sweden = list->valuesTableView()->cellForRow(platform::IndexPath::forRow(1));
    ASSERT_TRUE(sweden);
    QTest::mouseClick(sweden, Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcriptHas(QStringLiteral("bot: Takk for svarene!")); }))
        << qPrintable(chat.transcript().join('\n'));
    EXPECT_TRUE(chat.transcriptHas(QStringLiteral("customer: Oslo")));
    EXPECT_TRUE(chat.transcriptHas(QStringLiteral("customer: Sverige")));
}

namespace multiplechoice {

// One multiple-choice question about the car's damaged parts, more of them than half the chat
// holds, and a closing message.
class DamagedParts final : public DefaultChatEventStoreType {
public:
    DamagedParts()
    {
        auto question = answerarea::scripted(QStringLiteral("parts"), {QStringLiteral("Hvilke deler er skadet?")}, std::nullopt,
                                             {QStringLiteral("parts-list")}, QStringLiteral("ListInput"));
        question->isMultiselect = true;
        events = {question, answerarea::scripted(QStringLiteral("end"), {QStringLiteral("Takk!")}, std::nullopt)};
        std::vector<ListInputValue> parts;
        for (const char *part : {"Støtfanger", "Panser", "Frontrute", "Sidespeil", "Dør", "Lykt"})
            parts.push_back({QString::fromUtf8(part), QString::fromUtf8(part)});
        actions = {std::make_shared<ListInputAction>(true, QStringLiteral("parts-list"), QStringLiteral("Deler"),
                                                     QStringLiteral("end"), false, nullptr, std::any(), parts)};
    }
};

// The left-most column of the bubble's colour and of the text's ink in a picture of the cell.
struct BubbleAndInk {
    int bubbleLeft = -1;
    int inkLeft = -1;
};

BubbleAndInk leftEdges(const QImage &picture)
{
    const QRgb bubble = SVKFFColor::lightBlue().rgb() & 0xffffff;
    BubbleAndInk edges;
    auto further = [](int &edge, int x) { edge = edge < 0 ? x : std::min(edge, x); };
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if ((pixel & 0xffffff) == bubble)
                further(edges.bubbleLeft, x);
            else if (qGray(pixel) < 120)
                further(edges.inkLeft, x);
        }
    }
    return edges;
}

} // namespace multiplechoice

// A multiple-choice list longer than the chat shows takes half the chat table, however often the
// table lays it out again; the customer's answer of two parts shows one part a line, in a bubble
// as wide as the wider one: as much blue left of the text as a one-line answer has.
TEST(ChatScreen, AMultipleChoiceListTakesHalfTheChatAndItsAnswerBubbleFitsItsWidestLine)
{
    ChatScreenDriver chat(std::make_shared<multiplechoice::DamagedParts>(), QStringLiteral("multiple-choice"));
    ASSERT_TRUE(chat.waitFor([&] { return chat.answerAreaRestsInView(ChatInputControllType::ListInput); }));
    chat.shot(QStringLiteral("list"));
    const ChatInputView *area = chat.model().chatInputView();
    EXPECT_EQ(area->height(), chat.table().height() / 2);
    auto *list = chat.window.findChild<ListInputControllerView *>();
    ASSERT_TRUE(list);
    EXPECT_GT(list->valuesTableView()->contentSize().height(), list->valuesTableView()->height()) << "the rest scrolls";

    for (int row : {0, 1}) {
        platform::TableViewCell *part = list->valuesTableView()->cellForRow(platform::IndexPath::forRow(row));
        ASSERT_TRUE(part) << row;
        QTest::mouseClick(part, Qt::LeftButton);
    }
    QAbstractButton *done = list->multiselectHeaderView()->doneButton();
    ASSERT_TRUE(chat.waitFor([&] { return done->isEnabled(); }));
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcriptHas(QStringLiteral("bot: Takk!")); }))
        << qPrintable(chat.transcript().join('\n'));
    ASSERT_TRUE(chat.settle());
    chat.shot(QStringLiteral("answer"));

    const int answerRow = int(chat.transcript().indexOf(QStringLiteral("customer: Støtfanger\nPanser")));
    ASSERT_GE(answerRow, 0) << qPrintable(chat.transcript().join('\n'));
    auto *bubble = qobject_cast<UserChatBubbleTableViewCell *>(chat.table().cellForRow(platform::IndexPath::forRow(answerRow)));
    ASSERT_TRUE(bubble);
    // One part a line: the row holds two lines of the bubble's font.
    const qreal line = QFontMetricsF(bubble->answerLabel()->font()).lineSpacing();
    EXPECT_GE(bubble->height(), 85 + 2 * line - 1);
    EXPECT_LT(bubble->height(), 85 + 3 * line);

    // The same cell with the wider part alone gives the blue a one-line answer has left of its text.
    UserChatBubbleTableViewCell single;
    single.resize(bubble->size());
    single.configure(ChatEvent::answerBubble({QStringLiteral("Støtfanger")}, QStringLiteral("single")));
    const multiplechoice::BubbleAndInk two = multiplechoice::leftEdges(bubble->grab().toImage());
    const multiplechoice::BubbleAndInk one = multiplechoice::leftEdges(single.grab().toImage());
    ASSERT_GE(two.bubbleLeft, 0);
    ASSERT_GE(one.bubbleLeft, 0);
    EXPECT_NEAR(two.inkLeft - two.bubbleLeft, one.inkLeft - one.bubbleLeft, 1)
        << "blue left of the text: " << two.inkLeft - two.bubbleLeft << " against " << one.inkLeft - one.bubbleLeft;
    EXPECT_NEAR(two.bubbleLeft, one.bubbleLeft, 1);
}
