/*
 * Tests the model behind a question answered by choosing a picture: it orders the alternatives,
 * hands out their images and turns a chosen index into a stored answer. The fixture first gives
 * the shared reporter a generated report, since the choice is written into that report's process
 * guide choices. Debug log messages are recorded too, because they are how an unusable list of
 * alternatives shows itself.
 */
#include "../chat/RiscFixtures.h"
#include "../core/RecordingLogOutput.h"

#include "ClaimKit/capture/MultiImageChooserModel.h"
#include "ClaimKit/chat/IncidentReporter.h"

#include <gtest/gtest.h>

using namespace ck;
using Alternative = MultiImageChooserModel::Alternative;

namespace multiimagechoosermodeltest {

// The width serves as the picture's identity: picture(3) is 3 pixels wide, so a test can tell from
// an image which alternative it came from.
QImage picture(int width)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

class MultiImageChooserModelTest : public testing::Test {
protected:
    // The picker choice must be registered before the report is generated, and generating must
    // return nothing for the set-up to go on.
    void SetUp() override
    {
        log = RecordingLogOutput::install();
        reporter.prepareForCreatingReport(chattest::RiscFixtures::carRisc());
        reporter.registerIncidentPickerChoice(IncidentPickerChoice::topLevel(QStringLiteral("AR2000")));
        ASSERT_FALSE(reporter.generateReportFromIncidentPickerChoices());
    }
    void TearDown() override { Logger::removeAllOutputsForTesting(); }

    IncidentReporter &reporter = IncidentReporter::currentReporter();
    std::shared_ptr<RecordingLogOutput> log;
};

TEST_F(MultiImageChooserModelTest, ShowsThePicturesInSequenceAndStoresThePickedCode)
{
    // Given in the order 3, 1, 2, so widths of 1, 2, 3 below prove sorting by sequence number.
    const MultiImageChooserModel model(QStringLiteral("SKADESTED"), QStringLiteral("Hvor er skaden?"),
                                       std::vector<Alternative>{{"BAK", 3, picture(3)}, {"FORAN", 1, picture(1)}, {"SIDE", 2, picture(2)}});
    ASSERT_EQ(model.images().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model.images()[std::size_t(i)].width(), i + 1);
    EXPECT_EQ(model.headerLabel(), QStringLiteral("Hvor er skaden?"));

    // The index counts in the sorted order: 0 is FORAN with sequence 1, not BAK, which was passed
    // first.
    const auto choice = model.choose(reporter, 0);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->questionCode, QStringLiteral("SKADESTED"));
    EXPECT_EQ(choice->answerValues, QStringList{"FORAN"});
    EXPECT_EQ(choice->dataType, DataType::String);
    EXPECT_EQ(choice->controlType, ProcessguideQuestionControlType::MultiImage);
    EXPECT_FALSE(choice->sequence);
    ASSERT_EQ(reporter.currentReport()->processGuideChoices.size(), 1u);
    EXPECT_EQ(reporter.currentReport()->processGuideChoices[0].answerValues, QStringList{"FORAN"});
    EXPECT_TRUE(log->messages(LogLevel::Debug).contains(QStringLiteral("Selected: FORAN")));
    // Three pictures give the valid indexes 0 to 2; one past the end yields no choice.
    EXPECT_FALSE(model.choose(reporter, 3));
}

TEST_F(MultiImageChooserModelTest, PicturesAreAllOrNothing)
{
    struct Case {
        const char *name;
        std::optional<std::vector<Alternative>> alternatives;
        bool logged;
    };
    // Only C lacks its picture, yet the other four must not be shown either.
    std::vector<Alternative> oneWithout{{"A", 1, picture(1)}, {"B", 2, picture(2)}, {"C", 3, std::nullopt}, {"D", 4, picture(4)}, {"E", 5, picture(5)}};
    const Case cases[] = {
        {"one of five without a picture", oneWithout, true},
        {"no alternatives list", std::nullopt, true},
        {"an empty list", std::vector<Alternative>{}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case, or the message from an earlier case would count for the empty
        // list, which must log nothing.
        log = RecordingLogOutput::install();
        const MultiImageChooserModel model(QStringLiteral("Q"), QStringLiteral("Etikett"), c.alternatives);
        EXPECT_TRUE(model.images().empty());
        EXPECT_EQ(model.headerLabel(), QStringLiteral("Etikett"));
        EXPECT_EQ(log->messages(LogLevel::Debug).contains(QStringLiteral("No images to display")), c.logged);
    }
}

TEST(MultiImageChooserLayout, ThreeSquaresAcrossTheMainScreen)
{
    // 375 less four times 25 leaves 275, shared by three squares of about 91.7 each.
    EXPECT_EQ(MultiImageChooserModel::itemSize(375), QSizeF(275.0 / 3, 275.0 / 3));
    EXPECT_EQ(MultiImageChooserModel::kSectionInset, 25);
    EXPECT_EQ(MultiImageChooserModel::kMinimumLineSpacing, 25);
}

} // namespace multiimagechoosermodeltest
