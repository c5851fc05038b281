// The grid without its widgets: rows added, edited and removed, what done records (each row with
// its own sequence number), calculator grids, the answer cells' checks and the table's data.
#include "FakeAnswerCell.h"
#include "GuideFixtures.h"
#include "../core/QtPrinters.h"
#include "../core/RecordingLogOutput.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/grid/CalculatorGridSource.h"
#include "ClaimKit/processguide/grid/GridAnswerGathering.h"
#include "ClaimKit/processguide/grid/GridCells.h"
#include "ClaimKit/processguide/grid/GridModel.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"
#include "ClaimKit/travel/TIGenericReport.h"

#include <gtest/gtest.h>

using namespace ck;
using namespace guidetest;

namespace gridmodeltest {

using Q = ProcessguideQuestionControlType;

// The modal event the parser makes for a grid question with columns c1 (text), c2 (drop-down),
// c3 (check box), given out of sequence order.
ChatEventPtr gridEvent()
{
    QJsonObject c1 = question("c1", "TextBox"), c2 = question("c2", "DropDown", "String", {{"alternatives", QJsonArray{alternative("x", 1)}}}),
                c3 = question("c3", "CheckBox");
    // Sequences are set by hand because the columns go in as c3, c1, c2; the grid is later
    // expected to show c1, c2, c3.
    c1["sequence"] = 1;
    c2["sequence"] = 2;
    c3["sequence"] = 3;
    const auto q = ProcessguideQuestion::fromJson(question("g", "Grid", "String", {{"questions", QJsonArray{c3, c1, c2}}}));
    // The modal event is the second entry the parser returns. at() throws if the parser makes
    // fewer, so a change there shows up here at once.
    return ProcessguideToChatEventStoreParser::eventsAndActions(*q, std::nullopt).at(1).event;
}

// A saved row as the row form hands it over: one choice per column, sequence 1.
std::pair<std::vector<ProccessguideChoice>, QStringList> row(const QString &text)
{
    // The first part is what gets recorded, the second the text shown for each column. Both follow
    // column order, so the check box is "1" in one and "Ja" in the other.
    return {{{DataType::String, "c1", {text}, Q::Grid, 1}, {DataType::String, "c2", {"x"}, Q::Grid, 1},
             {DataType::String, "c3", {"1"}, Q::Grid, 1}},
            {text, "Svar x", "Ja"}};
}

// Flattens the current report's choices into lines such as "c1=Veske #1". A choice without a
// sequence shows as #-1, and with no report the list is empty.
QStringList stored()
{
    QStringList lines;
    if (const auto report = IncidentReporter::currentReporter().currentReport()) {
        for (const auto &choice : report->processGuideChoices)
            lines << QStringLiteral("%1=%2 #%3").arg(choice.questionCode, choice.answerValues.join('|')).arg(choice.sequence.value_or(-1));
    }
    return lines;
}

class GridModelTest : public testing::Test {
protected:
    // Every test starts with a fresh, empty report, since the reporter is shared. The log recorder
    // is installed last, so it holds what the test itself logs.
    void SetUp() override
    {
        IncidentReporter::currentReporter().prepareForCreatingReport(nullptr);
        IncidentReporter::currentReporter().createReportWithPreparedRisc(IncidentReport::GenericTI);
        log = RecordingLogOutput::install();
    }
    // Log outputs are global too; one left in place would go on recording during later tests.
    void TearDown() override { Logger::removeAllOutputsForTesting(); }
    std::shared_ptr<RecordingLogOutput> log;
};

// The calculator as the grid sees it; it keeps what it was asked to compute.
class FakeCalculator : public CalculatorGridSource {
public:
    std::vector<ProcessguideQuestion> header;
    std::optional<QString> refusal;
    std::vector<std::vector<ClaimCalculatorAnswer>> rows;
    std::vector<ClaimCalculatorAnswer> headerAnswers;
    // Counts accepted results, so a test can tell a grid that never asked from one that did.
    int results = 0;

    std::vector<ProcessguideQuestion> headerQuestions() const override { return header; }
    std::optional<QString> storeResult(const std::vector<std::vector<ClaimCalculatorAnswer>> &r,
                                       const std::vector<ClaimCalculatorAnswer> &h) override
    {
        // A refusal returns before anything is kept, so rows, headerAnswers and results still
        // describe the last accepted call.
        if (refusal)
            return refusal;
        rows = r;
        headerAnswers = h;
        ++results;
        return std::nullopt;
    }
};

class CalculatorProvider : public EmbedableContentProvider {
public:
    explicit CalculatorProvider(CalculatorGridSourcePtr source) : m_source(std::move(source)) {}
    // Completes before returning, so the calculator is at hand as soon as the grid asks for it and
    // the tests need no event loop.
    void prepareContent(ContentCompletion completion) override
    {
        completion(std::make_shared<CalculatorGridContent>(m_source), std::nullopt);
    }

private:
    CalculatorGridSourcePtr m_source;
};

// Builds the event by hand instead of through the parser: an integer column, a text column and the
// CalculatorGrid control type. The question is copied into shared ownership, so the local one may
// go out of scope.
ChatEventPtr calculatorEvent(const CalculatorGridSourcePtr &source)
{
    auto columns = std::vector<ProcessguideQuestion>{*ProcessguideQuestion::fromJson(question("T-belop", "TextBox", "Integer")),
                                                     *ProcessguideQuestion::fromJson(question("T-tekst", "TextBox"))};
    ProcessguideQuestion gridQuestion = *ProcessguideQuestion::fromJson(question("C"));
    gridQuestion.questions = columns;
    auto event = std::make_shared<ProcessguideChatEvent>("C-modal", "Her kan du legge til dine utgifter.", QStringList(), "Grid",
                                                         ChatEventPresentationType::Modal,
                                                         "C", DataType::String, Q::CalculatorGrid, false, true,
                                                         std::make_shared<const ProcessguideQuestion>(gridQuestion));
    // With no source the event gets no provider at all, which is how the tests make a grid without
    // a calculator.
    if (source)
        event->embedableContentProvider = std::make_shared<CalculatorProvider>(source);
    return event;
}

TEST_F(GridModelTest, RowsAreAddedEditedRemovedAndRecordedEachWithItsOwnSequence)
{
    GridModel grid;
    grid.inject(gridEvent());
    EXPECT_EQ(grid.gridType(), GridType::Processguide);
    QStringList columns;
    for (const auto &q : grid.questions())
        columns << q.code;
    EXPECT_EQ(columns, (QStringList{"c1", "c2", "c3"}));
    EXPECT_EQ(grid.questionText(), "Spørsmål g");
    // Done needs at least one row; it is disabled again at the end, when the last two rows are
    // removed.
    EXPECT_FALSE(grid.isDoneEnabled());

    for (const QString text : {"Koffert", "Jakke", "Kamera"}) {
        const auto [choices, labels] = row(text);
        EXPECT_FALSE(grid.gaveAnswers(choices, labels));
    }
    EXPECT_TRUE(grid.isDoneEnabled());
    const auto [edited, editedLabels] = row("Veske");
    // Koffert, Jakke, Kamera becomes Veske, Jakke, Kamera. Removing index 1 then takes out Jakke,
    // and index 7 is out of range and ignored.
    grid.replaceRow(0, edited, editedLabels);
    grid.removeRow(1);
    grid.removeRow(7); // no such row: nothing
    // values() gives the first column's text of each row, enough to identify the rows.
    EXPECT_EQ(grid.table().values(), (std::vector<QString>{"Veske", "Kamera"}));
    // Section 0 counts the header questions, of which a guide grid has none; section 1 counts the
    // rows added.
    EXPECT_EQ(grid.table().numberOfRows(0), 0);
    EXPECT_EQ(grid.table().numberOfRows(1), 2);

    const GridModel::Done done = grid.done(IncidentReporter::currentReporter(), {});
    EXPECT_EQ(done.outcome, GridModel::Outcome::Completed);
    // The row form gives every row sequence 1; the grid numbers the rows, so the back end can tell
    // which answers belong together.
    EXPECT_EQ(stored(), (QStringList{"c1=Veske #1", "c2=x #1", "c3=1 #1", "c1=Kamera #2", "c2=x #2", "c3=1 #2"}));

    grid.removeRow(0);
    grid.removeRow(0);
    EXPECT_FALSE(grid.isDoneEnabled());
}

TEST_F(GridModelTest, NoReportToTakeTheRowsIsAFailureTheChatReports)
{
    GridModel grid;
    grid.inject(gridEvent());
    const auto [choices, labels] = row("Koffert");
    // Adding a row does not touch the report; rows stay in the grid until done.
    grid.gaveAnswers(choices, labels);
    // Takes the report away after the row was added, so the failure can come from done alone.
    IncidentReporter::currentReporter().prepareForCreatingReport(nullptr);
    const GridModel::Done done = grid.done(IncidentReporter::currentReporter(), {});
    EXPECT_EQ(done.outcome, GridModel::Outcome::Failed);
    ASSERT_TRUE(done.error);
    EXPECT_EQ(done.error->description(), "No IncidentReporter.currentReporter.currentReport to work with");
}

TEST_F(GridModelTest, AThousandRowsStopAtTheLimitWithAMessage)
{
    GridModel grid;
    grid.inject(gridEvent());
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto [choices, labels] = row(QString::number(i));
        // A returned message means the row was refused; no message means it was taken.
        if (const auto message = grid.gaveAnswers(choices, labels)) {
            EXPECT_EQ(*message, "Du kan ikke legge til flere enn 100 rader.");
            ++refused;
        }
    }
    // The first 100 of 1000 rows are taken, which leaves 900 refusals.
    EXPECT_EQ(refused, 900);
    EXPECT_FALSE(grid.canAddRow());
    EXPECT_EQ(grid.done(IncidentReporter::currentReporter(), {}).outcome, GridModel::Outcome::Completed);
    // 100 rows of three columns make 300 choices, and the last one carries sequence 100. Refused
    // rows leave no trace in the report.
    EXPECT_EQ(stored().size(), 300);
    EXPECT_EQ(stored().last(), "c3=1 #100");
}

TEST_F(GridModelTest, EventsThatAreNoGridKeepNothing)
{
    auto plain = std::make_shared<ChatEvent>();
    plain->id = "x";
    // Borrows a valid grid question with all its columns but declares a RadioButton, so the
    // control type alone must rule it out.
    auto radio = std::make_shared<ProcessguideChatEvent>(
        "r", "", std::nullopt, "Grid", ChatEventPresentationType::Modal, "r", DataType::String, Q::RadioButton, false, true,
        std::dynamic_pointer_cast<ProcessguideChatEvent>(gridEvent())->question);
    // A grid whose column list is empty has nothing a row could answer.
    const auto noColumns = ProcessguideQuestion::fromJson(question("g", "Grid", "String", {{"questions", QJsonArray{}}}));
    const ChatEventPtr empty = ProcessguideToChatEventStoreParser::eventsAndActions(*noColumns, std::nullopt).at(1).event;
    for (const ChatEventPtr &event : {ChatEventPtr(plain), ChatEventPtr(radio), empty}) {
        GridModel grid;
        grid.inject(event);
        EXPECT_FALSE(grid.gridType());
        const auto [choices, labels] = row("Koffert");
        // No message comes back even though the row is dropped, so a caller cannot take silence as
        // proof that the row was stored; rows() shows it was not.
        EXPECT_FALSE(grid.gaveAnswers(choices, labels));
        EXPECT_TRUE(grid.rows().empty());
        EXPECT_FALSE(grid.isDoneEnabled());
        // Neither completed nor failed: without a grid type there is nothing to record and no
        // error to report.
        EXPECT_EQ(grid.done(IncidentReporter::currentReporter(), {}).outcome, GridModel::Outcome::StaysOpen);
    }
    EXPECT_TRUE(stored().isEmpty());
    // The log gathers lines from all three events, so these checks show that each message
    // appeared, not which event caused it.
    const QStringList lines = log->messages(LogLevel::Debug);
    EXPECT_TRUE(lines.contains("Question control type was not the expected type Grid or CalculatorGrid."));
    EXPECT_TRUE(lines.contains("No grid type to work with."));
    EXPECT_TRUE(lines.contains("No gridtype defined!"));
}

TEST_F(GridModelTest, CalculatorGridComputesItsResultFromRowsAndHeader)
{
    auto calculator = std::make_shared<FakeCalculator>();
    // The fake header cell never runs this pattern. Its validated flag stands for the verdict, so
    // each step below sets the flag by hand.
    calculator->header = {*ProcessguideQuestion::fromJson(question("H-valuta", "TextBox", "String",
                                                                   {{"validators", QJsonArray{QJsonObject{{"type", "X"}, {"pattern", "^[A-Z]{3}$"}}}}}))};
    GridModel grid;
    grid.inject(calculatorEvent(calculator));
    EXPECT_EQ(grid.gridType(), GridType::Calculator);
    EXPECT_EQ(grid.headerQuestions().size(), 1u);
    // The one header question gives section 0 its single row.
    EXPECT_EQ(grid.table().numberOfRows(0), 1);
    // The first cell holds two values and the second none, to show how each is turned into
    // calculator answers further down.
    grid.gaveAnswers({{DataType::Integer, "T-belop", {"100", "200"}, Q::Grid, 1}, {DataType::String, "T-tekst", {}, Q::Grid, 1}},
                     {"100", ""});

    FakeAnswerCell header = FakeAnswerCell::text("");
    EXPECT_EQ(grid.done(IncidentReporter::currentReporter(), {&header}).outcome, GridModel::Outcome::StaysOpen);
    EXPECT_EQ(header.error, "Feltet er obligatorisk");
    // Assigning replaces the whole cell, including the old error, while its address stays the same
    // for done.
    header = FakeAnswerCell::text("kroner", false, true);
    EXPECT_EQ(grid.done(IncidentReporter::currentReporter(), {&header}).outcome, GridModel::Outcome::StaysOpen);
    EXPECT_EQ(header.error, "Ugyldig verdi");
    // Neither rejected header reached the calculator.
    EXPECT_EQ(calculator->results, 0);

    header = FakeAnswerCell::text("NOK", true, true);
    EXPECT_EQ(grid.done(IncidentReporter::currentReporter(), {&header}).outcome, GridModel::Outcome::Completed);
    EXPECT_FALSE(header.error);
    EXPECT_EQ(calculator->results, 1);
    // Every value of each cell (a multi-select cell has several), none for an empty one; the
    // template is the column's code.
    EXPECT_EQ(calculator->rows, (std::vector<std::vector<ClaimCalculatorAnswer>>{
                                    {{"100", "T-belop"}, {"200", "T-belop"}, {std::nullopt, "T-tekst"}}}));
    EXPECT_EQ(calculator->headerAnswers, (std::vector<ClaimCalculatorAnswer>{{"NOK", "H-valuta"}}));
    // A calculator grid hands its rows to the calculator; none of them end up among the report's
    // guide choices.
    EXPECT_TRUE(stored().isEmpty());

    // No travel report to take the result, or no calculator behind the event: a failure to report.
    calculator->refusal = "No TIGenericReport to work with";
    // The rows survive a completed done, so the same grid can be tried again and now meets the
    // refusal.
    EXPECT_EQ(grid.done(IncidentReporter::currentReporter(), {&header}).outcome, GridModel::Outcome::Failed);
    GridModel orphan;
    orphan.inject(calculatorEvent(nullptr));
    // The type comes from the event's control type, so it is known even without a calculator. The
    // lack shows up in done, which fails although no row was entered.
    EXPECT_EQ(orphan.gridType(), GridType::Calculator);
    const GridModel::Done done = orphan.done(IncidentReporter::currentReporter(), {});
    EXPECT_EQ(done.outcome, GridModel::Outcome::Failed);
    EXPECT_EQ(done.error->description(), "No calculator to work with");
}

TEST(GridAnswerGathering, EveryCellIsCheckedInOnePass)
{
    std::vector<ProcessguideQuestion> questions;
    for (const QJsonObject &q : {question("tekst", "TextBox"), question("valgfri", "TextBox", "String", {{"required", false}}),
                                 question("belop", "TextBox", "Integer"), question("ok", "CheckBox"), question("radio", "RadioButton")})
        questions.push_back(*ProcessguideQuestion::fromJson(q));
    FakeAnswerCell missing = FakeAnswerCell::text("");
    // Its validator would refuse it, but an optional cell left empty is accepted.
    FakeAnswerCell optionalInvalidButEmpty = FakeAnswerCell::text("", false, true);
    FakeAnswerCell invalid = FakeAnswerCell::text("tolv", false, true);
    PlainAnswerCell checkBox({"0"});
    // An error left from an earlier attempt, which a passing check must hide.
    optionalInvalidButEmpty.error = "gammel feil";
    // Cells are matched to questions by position; the null stands for the radio question, which
    // has no cell. The final 1 becomes the sequence of every choice.
    const auto gathered = GridAnswerGathering::gather(questions, {&missing, &optionalInvalidButEmpty, &invalid, &checkBox, nullptr}, 1);
    EXPECT_FALSE(gathered.valid);
    EXPECT_EQ(missing.error, "Feltet er obligatorisk");
    EXPECT_FALSE(optionalInvalidButEmpty.error);
    EXPECT_EQ(invalid.error, "Ugyldig verdi");
    EXPECT_EQ(gathered.labels, (QStringList{"", "", "tolv", "Nei"}));
    ASSERT_EQ(gathered.choices.size(), 4u); // the question no cell answers adds nothing
    // The invalid text is still gathered, so callers must look at valid before using the choices.
    EXPECT_EQ(gathered.choices[2], (ProccessguideChoice{DataType::Integer, "belop", {"tolv"}, Q::Grid, 1}));

    // No questions: two empty lists, and the row is valid.
    const auto none = GridAnswerGathering::gather({}, {}, 1);
    EXPECT_TRUE(none.valid && none.choices.empty() && none.labels.isEmpty());
}

TEST(GridAnswerCell, DefaultsOfACellWithoutErrorDisplayOrValidator)
{
    // No fixture here, so the test installs its own recorder and removes it at the end.
    auto log = RecordingLogOutput::install();
    PlainAnswerCell cell({"1"});
    cell.showError("Feltet er obligatorisk");
    cell.hideError();
    cell.makeTextFieldToFirstResponder();
    EXPECT_TRUE(cell.isValidated());
    EXPECT_FALSE(cell.hasValidator());
    // Showing and hiding an error only log a line each; the first-responder call logs nothing at
    // this level.
    EXPECT_EQ(log->messages(LogLevel::Debug), (QStringList{"No error message shown for boolean cell", "No error message to hide"}));
    Logger::removeAllOutputsForTesting();
}

TEST(GridAnswerTable, RowTextsAndCellKinds)
{
    EXPECT_EQ(GridAnswerTable::joined({"a", "b"}), "a,b");
    // Commas inside a value are not escaped, so {"a", "b"} and {"a,b"} give the same text. It
    // suits display but cannot be split back into values.
    EXPECT_EQ(GridAnswerTable::joined({"a,b"}), "a,b");
    EXPECT_EQ(GridAnswerTable::joined({}), "");
    // The argument is the number of header rows, reported as section 0; added answers count in
    // section 1.
    GridAnswerTable table(2);
    EXPECT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRows(0), 2);
    table.addAnswer({"x", "y"});
    EXPECT_EQ(table.numberOfRows(1), 1);

    const struct {
        QJsonObject question;
        std::optional<GridCells> cell;
    } cases[] = {
        {question("d", "DropDown"), GridCells::DropDown},      {question("t", "TextBox", "Integer"), GridCells::TextFieldCell},
        {question("t", "TextBox", "Time"), GridCells::DateDropDown}, {question("t", "TextBox", "DateTime"), GridCells::DateDropDown},
        {question("m", "MultiSelect"), GridCells::MultiSelectCell}, {question("c", "CheckBox"), GridCells::BooleanCell},
        {question("r", "RadioButton"), std::nullopt},          {question("g", "Grid"), std::nullopt},
    };
    // A text box becomes a date cell when its data type is Time or DateTime, but stays a text
    // field for Integer. Kinds that cannot be a column, such as RadioButton or a nested Grid, give
    // no cell.
    for (const auto &c : cases)
        EXPECT_EQ(GridCellKinds::cellFor(*ProcessguideQuestion::fromJson(c.question)), c.cell);
    EXPECT_EQ(GridCellKinds::reuseIdentifier(GridCells::DropDown), "DropDownCell");
    EXPECT_EQ(GridCellKinds::reuseIdentifier(GridCells::DateDropDown), "DateDropDownCell");
    EXPECT_EQ(GridCellKinds::reuseIdentifier(GridCells::BooleanCell), "BooleanCell");
    // The raw value differs from the reuse identifier, which has "Cell" added, so the two must not
    // be swapped.
    EXPECT_EQ(rawValue(GridCells::DateDropDown), "DateDropDown");
}

} // namespace gridmodeltest
