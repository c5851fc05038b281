/*
 * Follows insurance risks and their claims from the database to the overview screen: a risk's data
 * source turns stored values into card texts, a cell or claims list displays them, and a table
 * data source decides which risks get a row. Each test creates objects in a context backed by a
 * temporary folder, then reads the texts, rows or delegate reports that result. Risks and claims
 * are created with only some values set, so the tests also fix what a card shows when a value is
 * missing.
 */
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/TIRisc.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/overview/ClaimStatusView.h"
#include "ClaimKit/ui/overview/ClaimsListView.h"
#include "ClaimKit/ui/overview/RiscTableViewCell.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSource.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSourceDelegate.h"
#include "ClaimKit/ui/travel/TravelRiscTableViewCellDatasource.h"
#include "ClaimKit/ui/car/VechicleRiscTableViewCellDatasource.h"
#include "platform/ui/TableView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ck;

namespace insurancecardstest {

// Risks and claims in the framework's main context, in a database of the test's own.
class InsuranceCards : public testing::Test {
protected:
    void SetUp() override
    {
        // The order counts: the old store is dropped first, then the folder is changed, and only
        // then is the context fetched, so that it belongs to the new folder's database.
        ASSERT_TRUE(documents.isValid());
        DataManager::sharedManager().resetDatabase();
        DataManager::sharedManager().setApplicationDocumentsDirectory(documents.path());
        context = DataManager::sharedManager().managedObjectContext();
    }
    // Runs before the members are destroyed, so the store is reset while its temporary folder
    // still exists.
    void TearDown() override { DataManager::sharedManager().resetDatabase(); }

    // Every car made here has the same insurance and risk numbers; only the product number can
    // differ, and it decides whether a card can show the risk. Values not set here stay missing,
    // which the tests of incomplete cards rely on.
    std::shared_ptr<CIRisc> car(const QString &productRiscNumber = QStringLiteral("1465"))
    {
        auto risc = CIRisc::create(context);
        risc->setValue(QStringLiteral("productRiscNumber"), productRiscNumber);
        risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380951"));
        risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027465"));
        return risc;
    }
    std::shared_ptr<TIRisc> travel()
    {
        auto risc = TIRisc::create(context);
        risc->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1884"));
        risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380952"));
        risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027466"));
        return risc;
    }
    // A claim is tied to a risk by the numbers it carries, not by a pointer, and the context keeps
    // it after the local pointer is gone. Running number "5" gives claim number "72380951,5".
    // Without a reported date the value is left unset.
    void claim(const QString &runningNumber, const QString &riscNumber, bool active, std::optional<QDate> reported)
    {
        auto claim = Claim::create(context);
        claim->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380951"));
        claim->setValue(QStringLiteral("riscNumber"), riscNumber);
        claim->setValue(QStringLiteral("claimRunningNumber"), runningNumber);
        claim->setValue(QStringLiteral("claimNumber"), QStringLiteral("72380951,") + runningNumber);
        claim->setValue(QStringLiteral("isActive"), active);
        if (reported)
            claim->setValue(QStringLiteral("reportedDate"), QDateTime(*reported, QTime(12, 0)));
    }

    // Declared before the context, so the context is released first and the folder is deleted
    // after it.
    QTemporaryDir documents;
    ContextPtr context;
};

// Writes down the delegate calls as words in the order they arrive, so a test can compare the
// whole sequence, and keeps the last risk tapped. The list grows until a test clears it.
class Reports final : public RiscsTableViewDataSourceDelegate {
public:
    QStringList reports;
    std::shared_ptr<Risc> tapped;
    void riscsTableViewDataSourceTappedCellWithRisc(RiscsTableViewDataSource &, const std::shared_ptr<Risc> &risc) override
    {
        tapped = risc;
    }
    void riscsTableViewDataSourceFetchedEmptyDataSet(RiscsTableViewDataSource &) override { reports << "empty"; }
    void riscsTableViewDataSourceFetchedNonEmptyDataSet(RiscsTableViewDataSource &) override { reports << "rows"; }
};

TEST_F(InsuranceCards, CarCardTextsWithMissingValues)
{
    auto full = car();
    full->setValue(QStringLiteral("registrationNumber"), QStringLiteral("EL 12345"));
    full->setValue(QStringLiteral("make"), QStringLiteral("Tesla"));
    full->setValue(QStringLiteral("model"), QStringLiteral("Model Y"));
    full->setValue(QStringLiteral("firstRegisteredYear"), QStringLiteral("2022"));
    full->setValue(QStringLiteral("annualDrivingDistance"), QStringLiteral("16000"));
    full->setValue(QStringLiteral("effectiveUntillDate"), QDateTime(QDate(2027, 3, 31), QTime(12, 0)));
    auto coverage = Coverage::create(context);
    coverage->setValue(QStringLiteral("productCoverageName"), QStringLiteral("Vogn Topp"));
    // The coverage linked here supplies the card's type text; the car without one further down has
    // an empty type.
    full->addObject(QStringLiteral("coverages"), coverage);
    const VechicleRiscTableViewCellDatasource card(full);
    EXPECT_EQ(card.title(), QStringLiteral("EL 12345"));
    EXPECT_EQ(card.subtitle(), QStringLiteral("Tesla Model Y 2022"));
    EXPECT_EQ(card.type(), QStringLiteral("Vogn Topp"));
    EXPECT_EQ(card.leftTitle(), QStringLiteral("Årlig kjørelengde"));
    EXPECT_EQ(card.leftTitleValue(), QStringLiteral("16000"));
    EXPECT_EQ(card.rightTitle(), QStringLiteral("Utløpsdato"));
    EXPECT_EQ(card.rightTitleValue(), QStringLiteral("31.03.2027"));
    EXPECT_EQ(card.illustrationAssetName(), QStringLiteral("insurancetype-car"));
    EXPECT_EQ(card.colorScheme(), SVKFFColor::green());

    auto noModel = car();
    noModel->setValue(QStringLiteral("make"), QStringLiteral("Tesla"));
    noModel->setValue(QStringLiteral("firstRegisteredYear"), QStringLiteral("2022"));
    // Make, model and year are joined with a space between each, whether or not they are set. A
    // missing model therefore leaves two spaces in a row, and a car with none of the three has a
    // subtitle of just two spaces.
    EXPECT_EQ(VechicleRiscTableViewCellDatasource(noModel).subtitle(), QStringLiteral("Tesla  2022"));
    const VechicleRiscTableViewCellDatasource bare(car());
    EXPECT_EQ(bare.subtitle(), QStringLiteral("  "));
    EXPECT_EQ(bare.title(), QString());
    EXPECT_EQ(bare.type(), QString());
    EXPECT_EQ(bare.rightTitle(), QStringLiteral("Utløpsdato"));
    EXPECT_EQ(bare.rightTitleValue(), QString());
}

TEST_F(InsuranceCards, TravelCardNeverHasARightColumn)
{
    const TravelRiscTableViewCellDatasource card(travel());
    EXPECT_EQ(card.title(), QStringLiteral("Reiseforsikring"));
    EXPECT_EQ(card.subtitle(), QStringLiteral("Reise")) << "no coverage: the category's name";
    EXPECT_EQ(card.type(), QString());
    // The expiry date sits in the left column here, where a car card has its yearly driving
    // distance.
    EXPECT_EQ(card.leftTitle(), QStringLiteral("Utløpsdato"));
    EXPECT_EQ(card.leftTitleValue(), QString());
    // The right column has no value at all, unlike the bare car above, which keeps its heading and
    // lacks only the date.
    EXPECT_FALSE(card.rightTitle());
    EXPECT_FALSE(card.rightTitleValue());
    EXPECT_EQ(card.colorScheme(), SVKFFColor::yellow());

    // On the card the right column is empty, and a later card replaces everything.
    RiscTableViewCell cell;
    cell.setDataSource(std::make_shared<TravelRiscTableViewCellDatasource>(card));
    EXPECT_TRUE(cell.rightTitle()->text().isEmpty());
    EXPECT_EQ(cell.leftTitle()->text(), QStringLiteral("Utløpsdato"));
    EXPECT_TRUE(cell.insuranceImage()->image().has_value());
    // The same cell is filled a second time, as happens when a table reuses it: the right column
    // emptied by the travel card must be written again.
    cell.setDataSource(std::make_shared<VechicleRiscTableViewCellDatasource>(car()));
    EXPECT_EQ(cell.rightTitle()->text(), QStringLiteral("Utløpsdato"));
    EXPECT_EQ(cell.moduleView()->borderColor(), SVKFFColor::green());
    cell.setDataSource(nullptr);
    EXPECT_EQ(cell.rightTitle()->text(), QStringLiteral("Utløpsdato")) << "no content leaves the card as it was";
}

// A card lists its risk's active claims only, earliest reported first, numbered from 1; the
// header counts them.
TEST_F(InsuranceCards, ActiveClaimsInReportedOrderWithTheirHeader)
{
    auto risc = car();
    claim(QStringLiteral("5"), QStringLiteral("83027465"), true, QDate(2026, 3, 9));
    claim(QStringLiteral("3"), QStringLiteral("83027465"), true, QDate(2016, 3, 7));
    claim(QStringLiteral("4"), QStringLiteral("83027465"), true, QDate(2020, 1, 1));
    // This claim is inactive and the next belongs to another risk. Both are dated 2015, before the
    // rest, so either one slipping through would take the first row.
    claim(QStringLiteral("2"), QStringLiteral("83027465"), false, QDate(2015, 1, 1));
    claim(QStringLiteral("9"), QStringLiteral("99999999"), true, QDate(2015, 1, 1));
    const auto presenters = VechicleRiscTableViewCellDatasource(risc).claimStatusViewPresenters();
    ASSERT_EQ(presenters.size(), 3u);
    QStringList rows;
    for (const auto &presenter : presenters)
        rows << presenter->claimIndex() + u' ' + presenter->claimNumber() + u' ' + presenter->reportedAtDate().value_or("-");
    // The claims were created as 5, 3, 4 but were reported in 2026, 2016 and 2020, so they come
    // out as 3, 4, 5 and are numbered after sorting.
    EXPECT_EQ(rows, (QStringList{"1 72380951,3 07.03.2016", "2 72380951,4 01.01.2020", "3 72380951,5 09.03.2026"}));

    ClaimsListView list;
    list.configure(presenters);
    EXPECT_EQ(list.claimsHeaderLabel()->text(), QStringLiteral("Du har 3 pågående saker med denne forsikringen"));
    EXPECT_EQ(list.rows().size(), 3u);
    // The header counts the presenters handed in, not the claims stored: two of the three give
    // "2". A single claim gets its own wording without a digit, and an empty list clears both the
    // rows and the header.
    list.configure({presenters[1], presenters[2]});
    EXPECT_EQ(list.claimsHeaderLabel()->text(), QStringLiteral("Du har 2 pågående saker med denne forsikringen"));
    list.configure({presenters[0]});
    EXPECT_EQ(list.claimsHeaderLabel()->text(), QStringLiteral("Du har en pågående sak med denne forsikringen"));
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows().front()->claimIndex()->text(), QStringLiteral("1"));
    list.configure({});
    EXPECT_TRUE(list.rows().empty());
    EXPECT_TRUE(list.claimsHeaderLabel()->text().isEmpty());

    // A claim without a reported date: the date stays empty, the rest is filled.
    auto undated = TIRisc::create(context);
    undated->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1884"));
    // claim() always writes insurance number 72380951, while travel() would give this risk
    // 72380952, so the risk is built by hand to make both numbers agree. Risk number 777 keeps the
    // earlier claims out.
    undated->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380951"));
    undated->setValue(QStringLiteral("riscNumber"), QStringLiteral("777"));
    claim(QStringLiteral("6"), QStringLiteral("777"), true, std::nullopt);
    list.configure(TravelRiscTableViewCellDatasource(undated).claimStatusViewPresenters());
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_TRUE(list.rows().front()->reportedAtDateLabel()->text().isEmpty());
    EXPECT_EQ(list.rows().front()->claimNumberLabel()->text(), QStringLiteral("72380951,6"));
}

// The rows: car and travel risks by product risk number; a risk the cards cannot show (no
// category) gets no row, and the second report says what the table shows.
TEST_F(InsuranceCards, TheRiskListKeepsCarAndTravelRisksInOrderAndReportsTwice)
{
    platform::TableView table;
    table.resize(390, 700);
    Reports reports;

    // Holds the addresses of the table and the delegate, so it is declared after both and
    // destroyed before them.
    RiscsTableViewDataSource emptySource(context);
    emptySource.setDelegate(&reports);
    emptySource.connectTo(&table);
    // Connecting sets up the table as well: rows find their own height, with 234 as the estimate
    // until then.
    EXPECT_EQ(table.estimatedRowHeight(), 234);
    EXPECT_EQ(table.rowHeight(), platform::TableView::automaticDimension);
    EXPECT_EQ(table.contentInset().top(), -50);
    emptySource.reloadData(&table);
    // One reload reports twice, first on what the fetch found and then on what the table shows,
    // even when both are empty.
    EXPECT_EQ(reports.reports, (QStringList{"empty", "empty"}));

    car(QStringLiteral("9999")); // a product no card knows
    reports.reports.clear();
    emptySource.reloadData(&table);
    // The fetch finds the unknown product, hence "rows", but it is filtered out before the table
    // is filled, hence "empty".
    EXPECT_EQ(reports.reports, (QStringList{"rows", "empty"}));
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);

    // Travel is created before the car, so the order checked below can only come from the product
    // numbers, 1465 before 1884. The 9999 risk is still stored and must stay out of the two rows.
    auto travelRisc = travel();
    auto carRisc = car();
    reports.reports.clear();
    emptySource.reloadData(&table);
    EXPECT_EQ(reports.reports, (QStringList{"rows", "rows"}));
    ASSERT_EQ(emptySource.riscs().size(), 2u);
    // Shared pointers compare by address, so the source has to hand out the very objects created
    // above, not copies.
    EXPECT_EQ(emptySource.riscs()[0], carRisc);
    EXPECT_EQ(emptySource.riscs()[1], travelRisc);
    // Row 1 is the second entry of the list, so the tap must report the travel risk.
    emptySource.tableViewDidSelectRowAtIndexPath(&table, platform::IndexPath::forRow(1));
    EXPECT_EQ(reports.tapped, travelRisc);
}

} // namespace insurancecardstest
