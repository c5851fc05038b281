// The overview's cards and states set their texts in the kit's regular and bold cuts: no screen of
// the framework asks for the light one.
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/overview/ClaimStatusView.h"
#include "ClaimKit/ui/overview/EmptyInsuranceListView.h"
#include "ClaimKit/ui/overview/RiscTableViewCell.h"
#include "ClaimKit/ui/overview/StatusCardNextStepView.h"
#include "ClaimKit/ui/travel/TravelInsuranceSummaryCardView.h"
#include "platform/ui/Label.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace ck;

TEST(OverviewFonts, NoTextIsSetInTheLightCut)
{
    const QFont light = SVKFFFont::Light.font(17);
    std::vector<std::unique_ptr<QWidget>> views;
    views.push_back(std::make_unique<EmptyInsuranceListView>());
    views.push_back(std::make_unique<StatusCardNextStepView>());
    views.push_back(std::make_unique<ClaimStatusView>());
    views.push_back(std::make_unique<TravelInsuranceSummaryCardView>());
    views.push_back(std::make_unique<RiscTableViewCell>());
    for (const auto &view : views) {
        const auto labels = view->findChildren<platform::Label *>();
        ASSERT_FALSE(labels.isEmpty()) << view->metaObject()->className();
        for (const platform::Label *label : labels) {
            // The cut is the family and the weight; the size is the label's own.
            const QFont font = label->font();
            EXPECT_FALSE(font.family() == light.family() && font.weight() == light.weight())
                << view->metaObject()->className() << " " << label->objectName().toStdString();
        }
    }
}
