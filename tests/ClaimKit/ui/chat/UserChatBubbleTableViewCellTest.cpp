#include "ClaimKit/ui/chat/UserChatBubbleTableViewCell.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "platform/ui/Label.h"

#include "Screenshots.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace ck;

namespace {

using Margins = UserChatBubbleTableViewCell::Config::ConstraintConstants;
constexpr int cellWidth = 375;

// A cell of the chat's width showing `text`, sized to the height it reports.
std::unique_ptr<UserChatBubbleTableViewCell> cellShowing(const QString &text)
{
    auto cell = std::make_unique<UserChatBubbleTableViewCell>();
    const qreal available = cellWidth - Margins::messageLabelLeadingToSuperView - Margins::messageLabelTrailingToSuperView;
    const int height = int(std::ceil(UserChatBubbleTableViewCell::calculatedContentHeightFrom({text}, available)));
    cell->resize(cellWidth, height);
    cell->configure(ChatEvent::answerBubble({text}, QStringLiteral("answer")));
    return cell;
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 120;
}

// The right-most column of ink in each line of text the picture shows, top line first.
std::vector<int> rightEdgesOfLines(const QImage &picture)
{
    std::vector<int> edges;
    bool inLine = false;
    for (int y = 0; y < picture.height(); ++y) {
        int right = -1;
        for (int x = 0; x < picture.width(); ++x) {
            if (isInk(picture.pixel(x, y)))
                right = x;
        }
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            edges.push_back(right);
        else
            edges.back() = std::max(edges.back(), right);
        inLine = true;
    }
    return edges;
}

int bubblePixels(QWidget *cell)
{
    const QImage picture = cell->grab().toImage();
    const QRgb bubble = SVKFFColor::lightBlue().rgb();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xffffff) == (bubble & 0xffffff))
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(UserChatBubbleTableViewCell, EveryLineOfALongAnswerEndsAtTheBubblesRightEdge)
{
    // Two full lines and a short third one.
    const auto cell = cellShowing(QStringLiteral(
        "Bilen sto parkert utenfor butikken da en annen bil rygget inn i den og knuste baklykten min i går"));
    saveScreenshot(cell.get(), QStringLiteral("answer-bubble-lines"));
    const std::vector<int> edges = rightEdgesOfLines(cell->answerLabel()->grab().toImage());
    ASSERT_GE(edges.size(), 2u);
    // Lines end where their last letter ends, a few points apart at most; a left-aligned short
    // line would end far to the left of the long ones.
    const auto [lowest, highest] = std::minmax_element(edges.begin(), edges.end());
    EXPECT_LE(*highest - *lowest, 4) << "right edges of the lines from " << *lowest << " to " << *highest;
}

TEST(UserChatBubbleTableViewCell, AnEmptyAnswerStillShowsItsBubble)
{
    const auto empty = cellShowing(QString());
    saveScreenshot(empty.get(), QStringLiteral("answer-bubble-empty"));
    EXPECT_EQ(empty->height(), int(Margins::messageLabelTopMarginToSuperView + Margins::messageLabelBottomMarginToSuperView));
    // Narrower than any text's bubble, but there: the bubble's own paddings.
    EXPECT_GT(bubblePixels(empty.get()), 400);
    const auto word = cellShowing(QStringLiteral("Ja"));
    EXPECT_GT(bubblePixels(word.get()), bubblePixels(empty.get()));
}
