// The answer of a date or time picker keeps what the question asks for.
#include "../core/QtPrinters.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/document/DateAnswerText.h"
#include "ClaimKit/processguide/step/ProcessguideAnswers.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"

#include <gtest/gtest.h>

using namespace ck;

TEST(DateAnswerText, ValuesKeepTheTimeWhereTheQuestionAsksForIt)
{
    // A local date and time with single-digit hour and minute, so the expected 09:05 also proves
    // the zero padding.
    const QDateTime picked(QDate(2016, 5, 17), QTime(9, 5));
    const struct {
        DataType type;
        const char *value;
        const char *readable;
    } cases[] = {
        {DataType::Date, "2016-05-17", "17. mai 2016"},
        // A Time or DateTime answer used to keep only the day.
        {DataType::Time, "09:05", "09:05"},
        {DataType::DateTime, "2016-05-17T09:05", "17. mai 2016 kl. 09:05"},
    };
    // value() is the form that gets stored and readableValue() the Norwegian text to show; for
    // Time the two are the same.
    for (const auto &c : cases) {
        EXPECT_EQ(DateAnswerText::value(c.type, picked), c.value);
        EXPECT_EQ(DateAnswerText::readableValue(c.type, picked), QString::fromUtf8(c.readable));
    }
}

TEST(DateAnswerText, ThePickerStoresTheAnswerOfItsQuestion)
{
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    // The reporter is shared by the whole process, so each test first drops whatever report an
    // earlier one left and then creates its own. Without a current report no answer can be stored.
    reporter.prepareForCreatingReport(nullptr);
    reporter.createReportWithPreparedRisc(IncidentReport::GenericTI);
    const ProcessguideChatEvent timeEvent("t-show-time-picker", "Når?", QStringList(), "IncidentDatePicker", ChatEventPresentationType::Modal, "t",
                                          DataType::Time, ProcessguideQuestionControlType::TextBox, false, true, nullptr);
    // The result is an optional error, so false means the answer was stored.
    EXPECT_FALSE(ProcessguideAnswers::storeDateAnswer(IncidentReporter::currentReporter(), timeEvent, QDateTime(QDate(2016, 5, 17), QTime(22, 40))));
    ASSERT_EQ(reporter.currentReport()->processGuideChoices.size(), 1u);
    EXPECT_EQ(reporter.currentReport()->processGuideChoices[0],
              (ProccessguideChoice{DataType::Time, "t", {"22:40"}, ProcessguideQuestionControlType::TextBox, std::nullopt}));

    // A plain ChatEvent carries no guide question to file the answer under, so this is an error
    // even though a report exists.
    ChatEvent plain;
    EXPECT_TRUE(ProcessguideAnswers::storeDateAnswer(IncidentReporter::currentReporter(), plain, QDateTime::currentDateTime()));
    // Drops the report made above, so the same time event that was stored before now fails for
    // want of a report.
    reporter.prepareForCreatingReport(nullptr);
    const auto lost = ProcessguideAnswers::storeDateAnswer(IncidentReporter::currentReporter(), timeEvent, QDateTime::currentDateTime());
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->description(), "No IncidentReporter.currentReporter.currentReport to work with");
}

TEST(DateAnswerText, ADatePickersAnswerIsTheDayWhateverTheQuestionsDataType)
{
    IncidentReporter &reporter = IncidentReporter::currentReporter();
    reporter.prepareForCreatingReport(nullptr);
    reporter.createReportWithPreparedRisc(IncidentReport::GenericTI);
    // The date picker starts at the current time of day; the customer picks only the day.
    // Early in the local day, the 2nd in UTC (the suite runs at UTC+14): the day kept is the local one.
    const QDateTime picked(QDate(2016, 3, 3), QTime(7, 42));
    // The id decides between day and time, not the data type. The third id holds the words of both
    // pickers and a Time question, yet still gives the day; the last gives 07:42 although its
    // question is a DateTime.
    const struct {
        const char *id;
        DataType type;
        const char *value;
    } cases[] = {
        {"d-show-event-picker", DataType::DateTime, "2016-03-03"},
        {"d-show-event-picker", DataType::Date, "2016-03-03"},
        {"d-show-event-picker-show-time-picker", DataType::Time, "2016-03-03"},
        {"t-show-time-picker", DataType::DateTime, "07:42"},
    };
    for (const auto &c : cases) {
        const ProcessguideChatEvent event(QString::fromLatin1(c.id), "Når?", QStringList(), "IncidentDatePicker", ChatEventPresentationType::Modal, "q",
                                          c.type, ProcessguideQuestionControlType::TextBox, false, true, nullptr);
        EXPECT_FALSE(ProcessguideAnswers::storeDateAnswer(IncidentReporter::currentReporter(), event, picked)) << c.id;
        // Every case answers the same question code "q" on the same report, so the test looks at
        // the last choice, the one just stored.
        const ProccessguideChoice &answer = reporter.currentReport()->processGuideChoices.back();
        EXPECT_EQ(answer.answerValues, QStringList{QString::fromLatin1(c.value)}) << c.id;
        // The recorded type stays the question's own, so a DateTime answer may hold a day without
        // a time.
        EXPECT_EQ(answer.dataType, c.type) << c.id;
    }
}
