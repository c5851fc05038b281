// The grid screen and its row form offscreen, as the customer uses them: rows added through the
// form (with its checks), edited and removed, recorded at done; and grids the back end got wrong.
#include "GridScreenDriver.h"

#include "../../core/RecordingLogOutput.h"

#include "ClaimKit/processguide/grid/GridAnswerGathering.h"
#include "ClaimKit/ui/modal/MultiSelectViewController.h"
#include "ClaimKit/ui/processguide/AddGridAnswerBooleanTableViewCell.h"
#include "ClaimKit/ui/processguide/AddGridAnswerDatePickerTableViewCell.h"
#include "ClaimKit/ui/processguide/AddGridAnswerDropDownPickerTableViewCell.h"
#include "ClaimKit/ui/processguide/AddGridAnswerMultiselectTableViewCell.h"
#include "ClaimKit/ui/processguide/GridQuestionTableViewCell.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TableView.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace ck;
using gridui::GridScreenDriver;

namespace {

QString errorOf(GridAnswerCell *cell)
{
    if (auto *multiselect = qobject_cast<AddGridAnswerMultiselectTableViewCell *>(cell))
        return multiselect->errorLabel()->text();
    auto *field = cell->findChild<SVKFFTextField *>(QStringLiteral("textField"));
    return field ? field->labelText() : QString();
}

QStringList reportedAnswers()
{
    QStringList lines;
    if (const auto report = IncidentReporter::currentReporter().currentReport()) {
        for (const ProccessguideChoice &choice : report->processGuideChoices)
            lines << QStringLiteral("%1=%2 #%3").arg(choice.questionCode, choice.answerValues.join('|')).arg(choice.sequence.value_or(-1));
    }
    return lines;
}

// Fills the demo grid's form: item, category (the drop-down's row), price, the date and time
// pickers opened, the damages ticked on the multi-select screen, the receipt switched on.
void fillRow(GridScreenDriver &screen, const QString &item, int categoryRow, const QString &price, QList<int> damages)
{
    screen.type("GJENSTAND", item);
    auto *category = qobject_cast<AddGridAnswerDropDownPickerTableViewCell *>(screen.formCell("KATEGORI"));
    screen.tap(category);
    ASSERT_TRUE(category->isPickerOpen());
    category->picker()->setCurrentRow(categoryRow);
    screen.tap(category);
    ASSERT_FALSE(category->isPickerOpen());
    screen.type("BELOP", price);
    screen.tap(screen.formCell("KJOPT_DATO"));
    screen.tap(screen.formCell("SKADET_KL"));
    qobject_cast<AddGridAnswerBooleanTableViewCell *>(screen.formCell("KVITTERING"))->cellSwitch()->setChecked(true);

    screen.tap(screen.formCell("SKADER"));
    ASSERT_TRUE(screen.waitForTop([&] { return screen.top<MultiSelectViewController>() != nullptr; }));
    auto *multiselect = screen.top<MultiSelectViewController>();
    for (int row : damages)
        multiselect->tableView()->selectRow(platform::IndexPath::forRow(row), false, platform::TableView::ScrollPosition::None);
    multiselect->navigationItem()->rightBarButtonItem()->trigger();
    ASSERT_TRUE(screen.waitForTop([&] { return screen.form() != nullptr; }));
}

} // namespace

TEST(GridScreens, RowsAreAddedCheckedEditedRemovedAndRecordedAtDone)
{
    GridScreenDriver screen(gridui::demoGridEvent(), QStringLiteral("grid"));
    ASSERT_TRUE(screen.grid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.grid->isAppeared(); }, 5000));
    EXPECT_EQ(screen.grid->questionLabel()->text(), "Legg til utstyret som ble skadet, én rad for hver ting.");
    EXPECT_FALSE(screen.grid->doneButton()->isEnabled());
    screen.shot("empty");

    // Saving an empty form marks every required column in one pass and hands nothing over.
    ASSERT_TRUE(screen.openForm());
    EXPECT_EQ(screen.form()->title(), "Legg til rad");
    screen.form()->navigationItem()->rightBarButtonItem()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen.form());
    for (const char *code : {"GJENSTAND", "KATEGORI", "BELOP", "SKADER"})
        EXPECT_EQ(errorOf(screen.formCell(code)), "Feltet er obligatorisk") << code;
    for (const char *code : {"KJOPT_DATO", "SKADET_KL"})
        EXPECT_EQ(errorOf(screen.formCell(code)), "") << code;
    screen.shot("form-required");

    // The first column has the keyboard; return in it moves on to the drop-down, whose list opens.
    auto *firstField = screen.formCell("GJENSTAND")->findChild<QLineEdit *>(QStringLiteral("inputTextField"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstField->hasFocus(); }, 5000));
    QTest::keyClick(firstField, Qt::Key_Return);
    auto *categoryCell = qobject_cast<AddGridAnswerDropDownPickerTableViewCell *>(screen.formCell("KATEGORI"));
    EXPECT_TRUE(categoryCell->isPickerOpen());
    EXPECT_EQ(categoryCell->getReadableValue(), "Sykkel");
    screen.tap(categoryCell);
    EXPECT_FALSE(categoryCell->isPickerOpen());

    // A price out of range is refused; in range it passes.
    fillRow(screen, "Terrengsykkel", 0, "900000", {0, 1});
    screen.form()->navigationItem()->rightBarButtonItem()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen.form());
    EXPECT_EQ(errorOf(screen.formCell("BELOP")), "Ugyldig verdi");
    EXPECT_EQ(errorOf(screen.formCell("GJENSTAND")), "");
    EXPECT_EQ(qobject_cast<AddGridAnswerMultiselectTableViewCell *>(screen.formCell("SKADER"))->valuesLabel()->text(), "Riper, Bulker");
    screen.shot("form-invalid-price");
    screen.type("BELOP", "12990");
    ASSERT_TRUE(screen.save());
    EXPECT_TRUE(screen.grid->doneButton()->isEnabled());

    ASSERT_TRUE(screen.openForm());
    fillRow(screen, "Hjelm", 1, "1499", {2});
    ASSERT_TRUE(screen.save());
    ASSERT_TRUE(screen.openForm());
    fillRow(screen, "Sko", 2, "800", {3});
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(screen.rowTexts(), (QStringList{"Terrengsykkel", "Hjelm", "Sko"}));
    screen.shot("three-rows");

    // Editing the second row shows its answers and replaces it; its first answer is the row's text.
    ASSERT_TRUE(screen.openForm(1));
    EXPECT_EQ(screen.form()->title(), "Endre rad");
    EXPECT_EQ(screen.formCell("GJENSTAND")->getValues(), QStringList{"Hjelm"});
    EXPECT_EQ(screen.formCell("KATEGORI")->getReadableValue(), "Sykkelutstyr");
    EXPECT_EQ(screen.formCell("SKADER")->getValues(), QStringList{"KNUST"});
    EXPECT_EQ(screen.formCell("KVITTERING")->getValues(), QStringList{"1"});
    screen.shot("form-edit");
    screen.type("GJENSTAND", "Sykkelhjelm");
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(screen.rowTexts(), (QStringList{"Terrengsykkel", "Sykkelhjelm", "Sko"}));

    // Removing the last row.
    QWidget *lastRow = screen.window.findChild<QWidget *>(QStringLiteral("gridRow-2"));
    ASSERT_TRUE(lastRow);
    QTest::mouseClick(lastRow->findChild<QAbstractButton *>(QStringLiteral("removeRowButton")), Qt::LeftButton);
    EXPECT_EQ(screen.rowTexts(), (QStringList{"Terrengsykkel", "Sykkelhjelm"}));
    screen.shot("row-removed");

    // Done: every answer of both rows, each row with its own sequence number; the times kept.
    QTest::mouseClick(screen.grid->doneButton(), Qt::LeftButton);
    const QStringList answers = reportedAnswers();
    ASSERT_EQ(answers.size(), 14) << qPrintable(answers.join('\n'));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(answers.mid(0, 4), (QStringList{"GJENSTAND=Terrengsykkel #1", "KATEGORI=SYKKEL #1", "BELOP=12990 #1",
                                              "KJOPT_DATO=" + today + " #1"}));
    EXPECT_TRUE(QRegularExpression("^SKADET_KL=\\d\\d:\\d\\d #1$").match(answers[4]).hasMatch()) << qPrintable(answers[4]);
    EXPECT_EQ(answers.mid(5, 3), (QStringList{"SKADER=RIPER|BULKER #1", "KVITTERING=1 #1", "GJENSTAND=Sykkelhjelm #2"}));
    EXPECT_EQ(answers[12], "SKADER=KNUST #2");
}

// The cells read and check their answers as the form asks; a cell configured again forgets.
TEST(GridScreens, AnswerCells)
{
    ProcessguideQuestion text;
    text.code = "n";
    text.controlType = ProcessguideQuestionControlType::TextBox;
    text.dataType = DataType::Integer;
    text.helpText = "Hele kroner";
    const QJsonObject noRange{{"type", "RegularExpressionValidator"}, {"pattern", "^[0-9]+$"}};
    QJsonObject range = noRange;
    range["constraints"] = QJsonObject{{"min", "1"}, {"max", "10"}};

    GridQuestionTableViewCell cell;
    auto *field = cell.textField()->inputTextField();
    struct Case {
        const char *name;
        std::optional<QJsonObject> validator;
        QString typed;
        bool validated;
        QString lastLine; // the last line the keystrokes wrote
    };
    const Case cases[] = {
        // A whole number without a range passes (it used to fail every number).
        {"integer, no range", noRange, "42", true, "Input value valid and in range"},
        {"integer, no range, not a number", QJsonObject{{"type", "X"}, {"pattern", ".*"}}, "fire", false,
         "Unable to convert input to value for range check"},
        {"in range", range, "5", true, "Input value valid and in range"},
        {"out of range", range, "11", false, ">>>>>>>>>  Input value not in range"},
        {"no validator", std::nullopt, "abc", false, {}},
    };
    const std::vector<Logger::Output> outputs = Logger::outputs();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        text.validators.reset();
        if (c.validator)
            text.validators = std::vector{*ProcessguideValidator::fromJson(*c.validator, DataType::Integer)};
        cell.configure(text);
        EXPECT_TRUE(cell.getValues().isEmpty());
        EXPECT_EQ(cell.textField()->placeholder(), "Hele kroner");
        const auto log = RecordingLogOutput::install();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(cell.hasValidator(), c.validator.has_value());
        EXPECT_EQ(cell.isValidated(), c.validated);
        EXPECT_EQ(cell.getValues(), QStringList{c.typed});
        const auto lines = log->lines();
        EXPECT_EQ(lines.isEmpty() ? QString() : lines.back().message, c.lastLine);
        EXPECT_TRUE(lines.isEmpty() || lines.back().prefix.contains(QLatin1String("textField(_:validationChanged:input:validator:)")));
    }
    Logger::removeAllOutputsForTesting();
    for (const Logger::Output &output : outputs)
        Logger::addOutput(output);

    // Date and time: an untouched cell answers with the moment its picker starts with (now), though
    // its field stays empty until the picker opens; the value keeps what the question asks for,
    // the time of a Time question too.
    ProcessguideQuestion when;
    when.code = "t";
    when.controlType = ProcessguideQuestionControlType::TextBox;
    when.dataType = DataType::Time;
    AddGridAnswerDatePickerTableViewCell date;
    date.configure(when);
    ASSERT_EQ(date.getValues().size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d$").match(date.getValues().front()).hasMatch()) << qPrintable(date.getValues().front());
    EXPECT_EQ(date.getReadableValue(), date.getValues().front());
    EXPECT_EQ(date.textField()->text(), "");
    date.restore({"22:40"});
    EXPECT_EQ(date.getValues(), QStringList{"22:40"});
    EXPECT_EQ(date.getReadableValue(), "22:40");
    when.dataType = DataType::DateTime;
    date.configure(when);
    ASSERT_EQ(date.getValues().size(), 1);
    EXPECT_TRUE(date.getValues().front().startsWith(QDate::currentDate().toString("yyyy-MM-dd") + "T")) << qPrintable(date.getValues().front());
    date.restore({"2016-05-17T09:05"});
    EXPECT_EQ(date.getValues(), QStringList{"2016-05-17T09:05"});
    EXPECT_EQ(date.getReadableValue(), "17. mai 2016 kl. 09:05");

    // Drop-down: the field shows the row whose value is answered; one alternative is chosen at once.
    ProcessguideQuestion pick;
    pick.code = "p";
    pick.controlType = ProcessguideQuestionControlType::DropDown;
    pick.alternatives = std::vector<ProcessguideAnswer>{{"A", 1, "Første", "V1", {}, {}}, {"B", 2, "Andre", "V2", {}, {}}};
    AddGridAnswerDropDownPickerTableViewCell dropDown;
    dropDown.configure(pick);
    EXPECT_TRUE(dropDown.getValues().isEmpty());
    dropDown.togglePickerVisible();
    EXPECT_EQ(dropDown.getValues(), QStringList{"V1"});
    dropDown.picker()->setCurrentRow(1);
    EXPECT_EQ(dropDown.getReadableValue(), "Andre");
    dropDown.makeTextFieldToFirstResponder();
    EXPECT_EQ(dropDown.getReadableValue(), "Andre");
    EXPECT_EQ(dropDown.getValues(), QStringList{"V2"});
    pick.alternatives->pop_back();
    dropDown.configure(pick);
    EXPECT_EQ(dropDown.getValues(), QStringList{"V1"});
    EXPECT_EQ(dropDown.getReadableValue(), "Første");
    pick.alternatives->clear();
    dropDown.configure(pick);
    dropDown.togglePickerVisible();
    dropDown.makeTextFieldToFirstResponder();
    EXPECT_TRUE(dropDown.getValues().isEmpty());
}

// Date columns the customer leaves alone answer with the day the picker starts with, today: a
// required one does not block the row, an optional one sends its value too. The picker opens
// 211 points high.
TEST(GridScreens, UntouchedDateColumnsAnswerWithToday)
{
    auto column = [](const char *code, const char *dataType, bool required, int sequence) {
        return QJsonObject{{"code", code}, {"controlType", "TextBox"}, {"dataType", dataType}, {"helpText", ""},
                           {"required", required}, {"visible", true}, {"sequence", sequence}, {"label", code},
                           {"multiSelect", false}};
    };
    QJsonObject grid{{"code", "G"}, {"controlType", "Grid"}, {"dataType", "String"}, {"helpText", ""}, {"required", true},
                     {"visible", true}, {"sequence", 1}, {"label", "Når skjedde det?"}, {"multiSelect", false},
                     {"questions", QJsonArray{column("TING", "String", true, 1), column("DATO", "Date", true, 2),
                                              column("KJOPT", "Date", false, 3)}}};
    QJsonObject guide{{"code", "PG"}, {"processName", "P"},
                      {"visualGroups", QJsonArray{QJsonObject{{"id", "VG"}, {"name", "G"}, {"sequence", 1}, {"questions", QJsonArray{grid}}}}},
                      {"visibilityRules", QJsonArray{}}};
    GridScreenDriver screen(gridui::gridEvent(guide), QStringLiteral("grid-dates"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.grid->isAppeared(); }, 5000));
    ASSERT_TRUE(screen.openForm());
    screen.type("TING", "Sykkel");
    EXPECT_EQ(qobject_cast<AddGridAnswerDatePickerTableViewCell *>(screen.formCell("DATO"))->textField()->text(), "");
    ASSERT_TRUE(screen.save()) << qPrintable(errorOf(screen.formCell("DATO")));

    // The row again: its day in the field, the picker opening under it.
    ASSERT_TRUE(screen.openForm(0));
    auto *date = qobject_cast<AddGridAnswerDatePickerTableViewCell *>(screen.formCell("DATO"));
    ASSERT_TRUE(date);
    screen.tap(date);
    ASSERT_TRUE(date->isDatePickerOpen());
    EXPECT_EQ(date->datePicker()->height(), 211);
    EXPECT_EQ(date->textField()->text(), date->getReadableValue());
    screen.shot("form-date-open");
    screen.tap(date);
    EXPECT_FALSE(date->isDatePickerOpen());
    ASSERT_TRUE(screen.save());
    QTest::mouseClick(screen.grid->doneButton(), Qt::LeftButton);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(reportedAnswers(), (QStringList{"TING=Sykkel #1", "DATO=" + today + " #1", "KJOPT=" + today + " #1"}));
}

// A grid the back end sent without columns never records anything and never crashes; a grid
// takes at most its maximum of rows, however many the form hands over.
TEST(GridScreens, GridsWithoutColumnsOrWithTooManyRows)
{
    QJsonObject grid{{"code", "G"}, {"controlType", "Grid"}, {"dataType", "String"}, {"helpText", ""}, {"required", true},
                     {"visible", true}, {"sequence", 1}, {"label", "Uten kolonner"}, {"multiSelect", false},
                     {"questions", QJsonArray{}}};
    QJsonObject guide{{"code", "PG"}, {"processName", "P"},
                      {"visualGroups", QJsonArray{QJsonObject{{"id", "VG"}, {"name", "G"}, {"sequence", 1}, {"questions", QJsonArray{grid}}}}},
                      {"visibilityRules", QJsonArray{}}};
    const ChatEventPtr empty = gridui::gridEvent(guide);
    ASSERT_TRUE(empty);
    {
        GridScreenDriver screen(empty, QStringLiteral("grid-no-columns"));
        ASSERT_TRUE(screen.openForm());
        ASSERT_TRUE(screen.save());
        EXPECT_TRUE(screen.rowTexts().isEmpty());
        EXPECT_FALSE(screen.grid->doneButton()->isEnabled());
        QTest::mouseClick(screen.grid->doneButton(), Qt::LeftButton);
        EXPECT_TRUE(reportedAnswers().isEmpty());
        screen.shot("saved");
    }

    GridScreenDriver screen(gridui::demoGridEvent(), QStringLiteral("grid-many-rows"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.grid->isAppeared(); }, 5000));
    const std::vector<ProccessguideChoice> row{{DataType::String, "GJENSTAND", {"Ting"}, ProcessguideQuestionControlType::Grid, 1}};
    for (int i = 0; i < 1000; ++i)
        screen.grid->gaveAnswers(row, {QStringLiteral("Ting %1").arg(i)});
    EXPECT_EQ(screen.rowTexts().size(), qsizetype(GridModel::kMaximumRows));
    EXPECT_FALSE(screen.grid->addButton()->isEnabled());
    EXPECT_EQ(screen.window.findChild<platform::Label *>(QStringLiteral("messageLabel"))->text(), GridModel::fullMessage());
    EXPECT_LT(screen.grid->tableView()->cellWidgetCount(), 40);
    screen.shot("full");
    QTest::mouseClick(screen.grid->doneButton(), Qt::LeftButton);
    EXPECT_EQ(reportedAnswers().size(), qsizetype(GridModel::kMaximumRows));
}
