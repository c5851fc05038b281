// A calculator grid on the grid screen: its header questions are answered in place above the
// rows, checked at done, and the calculator gets the rows and the header answers.
#include "GridScreenDriver.h"

#include "ClaimKit/chat/EmbedableContent.h"
#include "ClaimKit/processguide/grid/CalculatorGridSource.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"

#include <gtest/gtest.h>

using namespace ck;
using gridui::GridScreenDriver;

namespace {

// Keeps what the grid hands over at done. The rows and header answers are those of the latest
// call, while the count tells a grid that handed over nothing from one that handed over empty
// lists.
class RecordingCalculator : public CalculatorGridSource {
public:
    std::vector<ProcessguideQuestion> header;
    std::vector<std::vector<ClaimCalculatorAnswer>> rows;
    std::vector<ClaimCalculatorAnswer> headerAnswers;
    int results = 0;

    std::vector<ProcessguideQuestion> headerQuestions() const override { return header; }
    std::optional<QString> storeResult(const std::vector<std::vector<ClaimCalculatorAnswer>> &r,
                                       const std::vector<ClaimCalculatorAnswer> &h) override
    {
        rows = r;
        headerAnswers = h;
        ++results;
        return std::nullopt;
    }
};

class CalculatorProvider : public EmbedableContentProvider {
public:
    explicit CalculatorProvider(CalculatorGridSourcePtr source) : m_source(std::move(source)) {}
    void prepareContent(ContentCompletion completion) override
    {
        // Wraps the very calculator the test holds, so what the screen stores can be read back
        // from the test's own pointer.
        completion(std::make_shared<CalculatorGridContent>(m_source), std::nullopt);
    }

private:
    CalculatorGridSourcePtr m_source;
};

ProcessguideQuestion textQuestion(const QString &code, const QString &label, bool required)
{
    ProcessguideQuestion question;
    question.code = code;
    question.label = label;
    question.controlType = ProcessguideQuestionControlType::TextBox;
    question.required = required;
    return question;
}

} // namespace

TEST(CalculatorGridScreen, HeaderQuestionsAreAnsweredInPlaceAndCheckedAtDone)
{
    auto calculator = std::make_shared<RecordingCalculator>();
    calculator->header = {textQuestion("H-valuta", "Valuta", true)};
    ProcessguideQuestion grid = textQuestion("C", "Legg til utgiftene dine.", true);
    // The helper makes a text box, so the control type is replaced here. The event below takes its
    // own copy of the question, which therefore has to be complete, column included, before the
    // event is made.
    grid.controlType = ProcessguideQuestionControlType::CalculatorGrid;
    grid.questions = std::vector{textQuestion("T-tekst", "Hva gjaldt utgiften?", true)};
    auto event = std::make_shared<ProcessguideChatEvent>("C-show-grid", grid.label, QStringList(), "Grid", ChatEventPresentationType::Modal, "C", DataType::String,
                                                         ProcessguideQuestionControlType::CalculatorGrid, false, true,
                                                         std::make_shared<const ProcessguideQuestion>(grid));
    // Attached before the driver is built, since its constructor already injects the event and
    // shows the window.
    event->embedableContentProvider = std::make_shared<CalculatorProvider>(calculator);

    GridScreenDriver screen(event, QStringLiteral("calculator-grid"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.grid->isAppeared(); }, 5000));
    // The pointer is used again after the row form has come and gone, so the header cell has to
    // live through both transitions.
    GridAnswerCell *currency = screen.grid->headerCells()->cellAt(0);
    ASSERT_TRUE(currency);
    ASSERT_TRUE(screen.openForm());
    screen.type("T-tekst", "Taxi");
    // With a complete row in place, the unanswered header question is what is left to hold the
    // grid back at done.
    ASSERT_TRUE(screen.save());

    // The unanswered header question keeps the grid open with its message.
    QTest::mouseClick(screen.grid->doneButton(), Qt::LeftButton);
    EXPECT_EQ(calculator->results, 0);
    EXPECT_EQ(currency->findChild<SVKFFTextField *>()->labelText(), "Feltet er obligatorisk");
    screen.shot("header-required");

    QTest::keyClicks(currency->findChild<QLineEdit *>(QStringLiteral("inputTextField")), "NOK");
    QTest::mouseClick(screen.grid->doneButton(), Qt::LeftButton);
    // One in total: the refused click handed nothing over, and the accepted one did so once.
    EXPECT_EQ(calculator->results, 1);
    // Each answer is the value followed by its question's code. The rows are a list of lists, here
    // one row with one answer, and the header answer comes separately in a flat list instead of
    // being mixed into a row.
    EXPECT_EQ(calculator->rows, (std::vector<std::vector<ClaimCalculatorAnswer>>{{{"Taxi", "T-tekst"}}}));
    EXPECT_EQ(calculator->headerAnswers, (std::vector<ClaimCalculatorAnswer>{{"NOK", "H-valuta"}}));
}
