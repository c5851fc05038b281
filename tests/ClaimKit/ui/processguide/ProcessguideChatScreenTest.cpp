// A process guide run in the chat screen offscreen as a customer meets it: the answers show the
// questions the rules call for and keep the others hidden, the validators refuse a wrong text
// until a right one is typed, the date and grid steps open their screens, and every answer ends
// in the report.
#include "GridScreenDriver.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideChatEventStore.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"

#include <gtest/gtest.h>

using namespace ck;
using chatui::ChatScreenDriver;

namespace processguidechatscreentest {

// The guide step with the demo guide "Skadet bagasje" from the framework's bundle.
class BundledGuideStore final : public ProcessguideChatEventStore {
public:
    BundledGuideStore() : ProcessguideChatEventStore(IncidentReporter::currentReporter()) {}

    void initialize(StoreCompletion completion) override
    {
        const auto data = frameworkBundle().dataForResource(QStringLiteral("PG-RE230"), QStringLiteral("json"));
        const bool loaded = load(QJsonDocument::fromJson(data.value_or(QByteArray())).object());
        completion(loaded, loaded ? std::nullopt
                                  : std::optional(ChatEventStoreError::initializationFailed(*this, QStringLiteral("no guide"))));
    }
};

class GuideChat final : public CompoundChatEventStore {
public:
    GuideChat() : CompoundChatEventStore({std::make_shared<BundledGuideStore>()}) {}
};

class GuideInTheChat : public ::testing::Test {
protected:
    // The chat screen prepares the reporter for its risk; the incident picker before the guide
    // made the report.
    ChatScreenDriver chat{std::make_shared<GuideChat>(), QStringLiteral("guide-chat")};
    void SetUp() override { gridui::startLuggageReport(); }

    SVKFFTextField *textField(const QString &actionId) const
    {
        auto *field = chat.window.findChild<SVKFFTextField *>(QStringLiteral("textField-") + actionId);
        return field && field->isVisible() ? field : nullptr;
    }

    // Types `text` into the text answer of `actionId` and presses return.
    bool typeAnswer(const QString &actionId, const QString &text)
    {
        if (!chat.waitFor([&] { return textField(actionId) != nullptr; }))
            return false;
        QLineEdit *field = textField(actionId)->inputTextField();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        return true;
    }

    bool botAsked(const QString &text) { return chat.waitFor([&] { return chat.transcriptHas(QStringLiteral("bot: ") + text); }); }

    template <class Screen>
    Screen *presented() const
    {
        auto *navigation = qobject_cast<platform::NavigationController *>(chat.screen->presentedViewController());
        return navigation && !navigation->isTransitioning() ? qobject_cast<Screen *>(navigation->topViewController()) : nullptr;
    }
};

QStringList reported()
{
    QStringList lines;
    if (const auto report = IncidentReporter::currentReporter().currentReport()) {
        for (const ProccessguideChoice &choice : report->processGuideChoices)
            lines << QStringLiteral("%1=%2%3").arg(choice.questionCode, choice.answerValues.join('|'),
                                                   choice.sequence ? QStringLiteral(" #%1").arg(*choice.sequence) : QString());
    }
    return lines;
}

TEST_F(GuideInTheChat, HiddenAndShownQuestionsValidatedAnswersAndTheGridReachTheReport)
{
    ASSERT_TRUE(botAsked("Hvor ble bagasjen skadet?"));
    chat.settle();
    chat.shot("first-question");
    // On the flight: the airline question shows; "somewhere else"'s question stays hidden.
    ASSERT_TRUE(chat.answer("HVOR_SKADET:FLY"));
    ASSERT_TRUE(botAsked("Har du meldt skaden til flyselskapet?"));
    ASSERT_TRUE(chat.answer("MELDT_FLYSELSKAP:JA"));
    ASSERT_TRUE(botAsked("Hva er referansenummeret (PIR) fra flyselskapet?"));

    // A reference in the wrong form stays in its field with the validator's message, above the
    // keyboard once the chat has come to rest.
    ASSERT_TRUE(typeAnswer("PIR_NUMMER", "12345"));
    ASSERT_TRUE(chat.waitFor([&] {
        return chat.window.keyboard()->isVisible() && chat.answerAreaRestsInView(ChatInputControllType::TextInput);
    }));
    chat.shot("invalid-reference");
    EXPECT_FALSE(chat.transcriptHas("customer: 12345"));
    EXPECT_FALSE(textField("PIR_NUMMER")->labelText().isEmpty());
    ASSERT_TRUE(typeAnswer("PIR_NUMMER", "OSLSK12345"));
    ASSERT_TRUE(chat.waitFor([&] { return chat.transcriptHas("customer: OSLSK12345"); })) << qPrintable(chat.transcript().join('\n'));

    // The date step opens its picker over the chat.
    ASSERT_TRUE(chat.answer("OPPDAGET_DATO-show-date-action"));
    auto confirm = [&] { return chat.window.findChild<QAbstractButton *>(QStringLiteral("datePickerCompleteButton")); };
    ASSERT_TRUE(chat.waitFor([&] { return confirm() && confirm()->isVisible(); }));
    QTest::mouseClick(confirm(), Qt::LeftButton);

    // The grid step opens the grid screen; cancelled, it records nothing and the chat asks again.
    ASSERT_TRUE(chat.answer("GJENSTANDER-show-grid-action"));
    ASSERT_TRUE(chat.waitFor([&] { return presented<GridViewController>() != nullptr; }));
    presented<GridViewController>()->gaveAnswers({{DataType::String, "GJENSTAND", {"Veske"}, ProcessguideQuestionControlType::Grid, 1}},
                                                 {"Veske"});
    presented<GridViewController>()->navigationItem()->leftBarButtonItem()->trigger();
    ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); }));
    EXPECT_EQ(reported().size(), 4) << qPrintable(reported().join('\n'));

    // Again, with one row entered through its form.
    ASSERT_TRUE(chat.answer("GJENSTANDER-show-grid-action"));
    ASSERT_TRUE(chat.waitFor([&] { return presented<GridViewController>() != nullptr; }));
    GridViewController *grid = presented<GridViewController>();
    auto *navigation = grid->navigationController();
    QTest::mouseClick(grid->addButton(), Qt::LeftButton);
    auto form = [&] {
        return navigation->isTransitioning() ? nullptr : qobject_cast<AddGridAnswerViewController *>(navigation->topViewController());
    };
    ASSERT_TRUE(chat.waitFor([&] { return form() != nullptr; }));
    auto *cells = form()->cellsView();
    auto typeInto = [&](const QString &code, const QString &text) {
        QTest::keyClicks(cells->findChild<QWidget *>("answerCell-" + code)->findChild<QLineEdit *>("inputTextField"), text);
    };
    typeInto("GJENSTAND", "Koffert");
    QTest::mouseClick(cells->findChild<QWidget *>("answerCell-KATEGORI"), Qt::LeftButton, {}, QPoint(10, 5));
    typeInto("BELOP", "1200");
    chat.shot("grid-form");
    form()->navigationItem()->rightBarButtonItem()->trigger();
    ASSERT_TRUE(chat.waitFor([&] { return !navigation->isTransitioning() && navigation->topViewController() == grid; }));
    EXPECT_EQ(grid->model().table().values(), std::vector<QString>{"Koffert"});
    chat.shot("grid-row");
    QTest::mouseClick(grid->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(chat.waitFor([&] { return !chat.screen->presentedViewController(); }));

    // A whole number without a range: words are refused, a number goes on.
    ASSERT_TRUE(botAsked("Hvor mange kolli reiste du med?"));
    ASSERT_TRUE(typeAnswer("ANTALL_KOLLI", "to"));
    EXPECT_FALSE(textField("ANTALL_KOLLI")->labelText().isEmpty());
    ASSERT_TRUE(typeAnswer("ANTALL_KOLLI", "2"));
    ASSERT_TRUE(typeAnswer("KONTONUMMER", "12345678903"));
    ASSERT_TRUE(chat.waitFor([&] { return reported().size() == 11; })) << qPrintable(reported().join('\n'));
    chat.settle();
    chat.shot("answered");

    EXPECT_FALSE(chat.transcriptHas("bot: Hvor skjedde det?"));
    // Each question's row takes the height of its text: a question of two lines gets a taller row.
    const QStringList rows = chat.transcript();
    auto rowHeight = [&](const QString &text) {
        return chat.table().rectForRow(platform::IndexPath::forRow(int(rows.indexOf("bot: " + text)))).height();
    };
    EXPECT_GT(rowHeight("Hvor mange kolli reiste du med?"), rowHeight("Hvor ble bagasjen skadet?"));
    const QStringList answers = reported();
    EXPECT_EQ(answers.mid(0, 3), (QStringList{"HVOR_SKADET=FLY", "MELDT_FLYSELSKAP=JA", "PIR_NUMMER=OSLSK12345"}));
    EXPECT_TRUE(answers[3].startsWith("OPPDAGET_DATO=" + QDate::currentDate().toString("yyyy-MM-dd"))) << qPrintable(answers[3]);
    // The purchase date was left alone: the day its picker starts with, today.
    EXPECT_EQ(answers.mid(4), (QStringList{"GJENSTAND=Koffert #1", "KATEGORI=KOFFERT #1", "BELOP=1200 #1",
                                           "KJOPT_DATO=" + QDate::currentDate().toString("yyyy-MM-dd") + " #1", "KVITTERING=0 #1",
                                           "ANTALL_KOLLI=2", "KONTONUMMER=12345678903"}))
        << qPrintable(answers.join('\n'));
}

} // namespace processguidechatscreentest
