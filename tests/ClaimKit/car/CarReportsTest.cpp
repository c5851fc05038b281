#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/IncidentReport.h"
#include "ClaimKit/travel/TIGenericReport.h"

#include <gtest/gtest.h>

using namespace ck;

// The typed parts a report offers are exactly the parts it is made of: a part it has and does not
// offer would skip a step of its claim, one it offers and lacks would be a wrong object.
TEST(CarReports, EachKindOffersExactlyThePartsItHas)
{
    for (const IncidentReport kind : {IncidentReport::AR1000, IncidentReport::AR2000, IncidentReport::AR9000,
                                      IncidentReport::AR9100, IncidentReport::GenericCI, IncidentReport::GenericTI}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const IncidentReportPtr report = createReport(kind);
        ASSERT_TRUE(report);
        IncidentReportType *base = report.get();
        CarReport *car = report->carReport();
        EXPECT_EQ(car, dynamic_cast<CarReport *>(base));
        EXPECT_EQ(report->travelReport(), dynamic_cast<TIGenericReport *>(base));
        EXPECT_EQ(travelReportOf(report).get(), dynamic_cast<TIGenericReport *>(base));
        EXPECT_EQ(report->singleInput(), dynamic_cast<SingleInputable *>(base));
        EXPECT_EQ(report->damageAreaSelection(), dynamic_cast<CISelectDamageAreable *>(base));
        if (!car)
            continue;
        EXPECT_EQ(car->registeredCarReport(), dynamic_cast<CIIncidentReportType *>(base));
        EXPECT_EQ(car->workshopOrderable(), dynamic_cast<CIPSVWorkshopOrderable *>(base));
        EXPECT_EQ(car->roadsideAssistanceOrderable(), dynamic_cast<CIRoadsideAssistanceOrderable *>(base));
        EXPECT_EQ(car->crashAccountable(), dynamic_cast<CICrashAccountable *>(base));
        EXPECT_EQ(car->damageReport(), dynamic_cast<CIDamageReport *>(base));
        EXPECT_EQ(car->glassReport(), dynamic_cast<AR9000Report *>(base));
        EXPECT_EQ(car->roadsideReport(), dynamic_cast<AR9100Report *>(base));
    }
    EXPECT_FALSE(travelReportOf(nullptr));
    EXPECT_FALSE(carReportOf(nullptr));
}
