/*
 * Checks how JSON objects from the server become stored customers and claims, and how those are
 * found, updated, removed and listed again. A customer is matched by its id and a claim by its
 * claim number, so a second object with the same key updates the one already there. Changes go
 * into the main context, or into a child context that passes them up on saving, and reach the
 * store only when the main context is saved. The log is part of what is checked, and taking it
 * empties it, so each check sees only the lines since the last one. The last test needs no store:
 * it looks at the predicates built from the attribute enums.
 */
#include "ModelFixture.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"

using namespace ck;

TEST_F(ModelTest, CustomerIsInsertedThenUpdatedInPlaceByItsId)
{
    auto first = Customer::newOrUpdatedFrom(object(R"({"id":"c1","fornavn":"Kari","mobil":"41234567",
        "adresse":{"postnr":"0150","poststed":"Oslo"}})"), mainContext());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->firstName(), QStringLiteral("Kari"));
    EXPECT_EQ(first->zipCode(), QStringLiteral("0150"));
    EXPECT_EQ(first->city(), QStringLiteral("Oslo"));
    EXPECT_EQ(first->streetAddress(), QString(""));
    EXPECT_EQ(first->email(), QString(""));
    // Qt counts a null QString equal to an empty one, so a comparison with "" does not tell the
    // two apart; the raw value does.
    EXPECT_TRUE(first->value(QStringLiteral("email")).isValid()); // set to the empty text, not left unset

    // Same id: same object; missing keys and wrongly typed values become the empty text.
    auto second = Customer::newOrUpdatedFrom(object(R"({"id":"c1","fornavn":"Ola","mobil":null,
        "adresse":{"postnr":"0150","poststed":"Oslo","adresseType":null}})"), mainContext());
    // The same pointer comes back, so the new values are read through the first one below. The
    // second address repeats 0150 and Oslo, but its null adresseType makes the zip code empty
    // instead of leaving the earlier one.
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->firstName(), QStringLiteral("Ola"));
    EXPECT_EQ(first->mobilPhoneNumber(), QString(""));
    EXPECT_EQ(first->zipCode(), QString("")); // a null member voids the whole address
    EXPECT_EQ(Customer::fetchAll(mainContext()).size(), 1u);

    // The id has to be a text: the number 7 is refused just like a missing id. The count after the
    // loop shows that a refused object leaves no customer behind.
    for (const char *bad : {R"({"id":7,"fornavn":"X"})", R"({"fornavn":"X"})", "{}"})
        EXPECT_FALSE(Customer::newOrUpdatedFrom(object(bad), mainContext())) << bad;
    EXPECT_EQ(Customer::fetchAll(mainContext()).size(), 1u);
}

TEST_F(ModelTest, LoggedInCustomerIsTheStoredOneOrLogged)
{
    EXPECT_FALSE(Customer::loggedInCustomer());
    EXPECT_EQ(takeLog(), QStringList{"ERROR: No current customer stored"});
    auto customer = Customer::newOrUpdatedFrom(object(R"({"id":"c1"})"), mainContext());
    EXPECT_EQ(Customer::loggedInCustomer(), customer);
    EXPECT_FALSE(customer->hasInsurances());
    auto insurance = Insurance::create(mainContext());
    insurance->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Bil"));
    customer->addInsurance(insurance);
    // Adding the same insurance twice must count once, and adding it must also set the insurance's
    // own link back to the customer.
    customer->addInsurance(insurance);
    EXPECT_TRUE(customer->hasInsurances());
    EXPECT_EQ(customer->allInsurances().size(), 1u);
    EXPECT_EQ(insurance->customer(), customer);
}

TEST_F(ModelTest, ClaimMappingKeysDatesAndFlags)
{
    auto claim = Claim::newOrUpdatedFrom(object(R"({"forsikringsnr":"10","lopenr":"7","risikonr":"3",
        "skadedato":1000.9,"meldtdato":1500,"active":1,"avsluttet":"true","skadebeskrivelse":"Bulk"})"), mainContext());
    ASSERT_TRUE(claim);
    // The claim number is the insurance number and the running number joined by a comma, here "10"
    // and "7".
    EXPECT_EQ(claim->claimNumber(), QStringLiteral("10,7"));
    EXPECT_EQ(claim->claimDate()->toMSecsSinceEpoch(), 1000); // the fraction is cut off
    EXPECT_EQ(claim->reportedDate()->toMSecsSinceEpoch(), 1500);
    // The number 1 counts as true for a flag, but the text "true" does not, so the claim is active
    // and not completed.
    EXPECT_TRUE(claim->isActive());
    EXPECT_FALSE(claim->isCompleted());
    EXPECT_EQ(claim->claimDescription(), QStringLiteral("Bulk"));

    // Again, with another risk number, dates as strings and no description.
    auto again = Claim::newOrUpdatedFrom(object(R"({"forsikringsnr":"10","lopenr":"7","risikonr":"9",
        "meldtdato":"2000","active":true})"), mainContext());
    // The claim is found by "10,7" alone, so another risk number makes no second claim, and the
    // risk number it was created with stays.
    EXPECT_EQ(again, claim);
    EXPECT_EQ(claim->riscNumber(), QStringLiteral("3"));
    // A date that is missing or is a text leaves the earlier date in place: "2000" does not
    // replace 1500. A missing description is treated the other way and clears the earlier one.
    EXPECT_EQ(claim->reportedDate()->toMSecsSinceEpoch(), 1500);
    EXPECT_EQ(claim->claimDate()->toMSecsSinceEpoch(), 1000);
    EXPECT_FALSE(claim->claimDescription().has_value());

    // The first three lack a running number, have a number where a text is needed, or lack the
    // risk number, and give no claim. The fourth has all three texts, and its date of 1e300, far
    // beyond what a date can hold, must not stop the claim from being made.
    for (const char *bad : {R"({"forsikringsnr":"10","risikonr":"3"})", R"({"forsikringsnr":10,"lopenr":"1","risikonr":"3"})",
                            R"({"forsikringsnr":"10","lopenr":"1"})", R"({"forsikringsnr":"10","lopenr":"1","risikonr":"3","meldtdato":1e300})"})
        EXPECT_EQ(Claim::newOrUpdatedFrom(object(bad), mainContext()) != nullptr, QByteArray(bad).contains("1e300")) << bad;
    // Building the number does not refuse an empty part: "" and "5" give ",5".
    EXPECT_EQ(Claim::claimNumber(object(R"({"forsikringsnr":"","lopenr":"5"})")), QStringLiteral(",5"));
}

TEST_F(ModelTest, RemovingObsoleteClaimsUsesTheClaimNumbers)
{
    // Saving the child only hands its claims to the main context; the second save writes them to
    // the store.
    auto store = [&](const char *json) {
        auto child = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
        child->setParentContext(mainContext());
        child->performAndWait([&] {
            for (const QJsonValue &element : array(json))
                Claim::newOrUpdatedFrom(element.toObject(), child);
            child->save();
        });
        ASSERT_TRUE(mainContext()->save());
    };
    // Sorted by claim number, so that the result can be compared with a fixed list.
    auto numbersIn = [&](const ContextPtr &context) {
        QStringList out;
        for (const auto &claim : Claim::fetchAll(context, {}, SortDescriptor{QStringLiteral("claimNumber"), true}))
            out << claim->claimNumber();
        return out;
    };
    // As the main context sees them; the store keeps its claims until the context is saved.
    auto numbers = [&] { return numbersIn(mainContext()); };
    // A new context tied straight to the coordinator has no part in the main context's unsaved
    // changes, so it shows what the store really holds.
    auto stored = [&] {
        auto fresh = platform::ManagedObjectContext::create(platform::ConcurrencyType::MainQueue);
        fresh->setPersistentStoreCoordinator(manager().persistentStoreCoordinator());
        return numbersIn(fresh);
    };
    store(R"([{"forsikringsnr":"1","lopenr":"1","risikonr":"1"},{"forsikringsnr":"1","lopenr":"2","risikonr":"1"},
              {"forsikringsnr":"2","lopenr":"1","risikonr":"1"}])");
    // Drops whatever storing the claims logged, so that the checks below see only the removal's
    // own lines.
    takeLog();

    // An element without a usable running number protects nothing and deletes nothing.
    Claim::removeObsoleteObjectsIn(array(R"([{"forsikringsnr":"1"}])"), mainContext());
    EXPECT_EQ(numbers(), QStringList({"1,1", "1,2", "2,1"}));
    EXPECT_TRUE(takeLog().isEmpty());

    // An element without a risk number still protects its claim.
    Claim::removeObsoleteObjectsIn(array(R"([{"forsikringsnr":"1","lopenr":"2"},{"forsikringsnr":"2","lopenr":"1","risikonr":"1"}])"), mainContext());
    // Only "1,1" is missing from the list and goes. The element for "1,2" has no risk number,
    // which would be too little to create a claim but is enough to keep one.
    EXPECT_EQ(numbers(), QStringList({"1,2", "2,1"}));
    EXPECT_EQ(takeLog(), QStringList{"DEBUG: Batch deleted 1 objects with entity name \"Claim\""});
    EXPECT_EQ(stored(), QStringList({"1,1", "1,2", "2,1"}));
    ASSERT_TRUE(mainContext()->save());
    EXPECT_EQ(stored(), QStringList({"1,2", "2,1"}));

    // An empty list removes every claim, unlike the list above whose only element could not be
    // used. Running it again finds nothing to delete and logs nothing.
    Claim::removeObsoleteObjectsIn(QJsonArray(), mainContext());
    EXPECT_TRUE(numbers().isEmpty());
    EXPECT_EQ(takeLog(), QStringList{"DEBUG: Batch deleted 2 objects with entity name \"Claim\""});
    Claim::removeObsoleteObjectsIn(QJsonArray(), mainContext());
    EXPECT_TRUE(takeLog().isEmpty());
}

TEST_F(ModelTest, ImportingAClaimsListGivesWhatOneClaimAtATimeGives)
{
    // Stored: a claim twice under the same numbers, one the list no longer holds, one it updates.
    for (const char *numbers : {"1,1", "1,1", "1,2", "2,1"}) {
        const QStringList parts = QString::fromLatin1(numbers).split(QLatin1Char(','));
        // Created directly, because importing "1,1" twice would update one claim instead of
        // storing two.
        auto claim = Claim::create(mainContext());
        claim->setValue(QStringLiteral("insuranceNumber"), parts[0]);
        claim->setValue(QStringLiteral("claimRunningNumber"), parts[1]);
        claim->setValue(QStringLiteral("riscNumber"), QStringLiteral("r"));
        claim->setValue(QStringLiteral("claimNumber"), QString::fromLatin1(numbers));
    }
    ASSERT_TRUE(mainContext()->save());
    // The highest key after the save separates the claims stored here from those an import adds.
    // With four claims stored in turn, the first "1,1" has the key lastStored - 3.
    qint64 lastStored = 0;
    for (const auto &claim : Claim::fetchAll(mainContext()))
        lastStored = std::max(lastStored, claim->objectID().pk);

    // A new claim twice (the second element updates the claim the first made), and an element
    // without numbers.
    const QJsonArray list = array(R"([
        {"forsikringsnr":"1","lopenr":"1","risikonr":"9","active":true,"meldtdato":1000,"skadebeskrivelse":"a"},
        {"forsikringsnr":"2","lopenr":"1","risikonr":"8","active":false},
        {"forsikringsnr":"3","lopenr":"1","risikonr":"3","meldtdato":2000},
        {"forsikringsnr":"3","lopenr":"1","risikonr":"4","active":true,"skadebeskrivelse":"again"},
        {"forsikringsnr":"4"}])");

    // Each claim as the import left it; a stored one by its key, a new one as "new".
    auto importedWith = [&](const std::function<void(const ContextPtr &)> &import) {
        // The child is never saved, so its changes are dropped with it and both imports start from
        // the same four stored claims.
        auto child = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
        child->setParentContext(mainContext());
        QStringList out;
        child->performAndWait([&] {
            import(child);
            for (const auto &claim : Claim::fetchAll(child)) {
                const qint64 pk = claim->objectID().pk;
                out << QStringLiteral("%1 %2 risk %3 active %4 reported %5 %6")
                           .arg(claim->claimNumber(), pk <= lastStored ? QString::number(pk) : QStringLiteral("new"),
                                claim->riscNumber())
                           .arg(claim->isActive())
                           .arg(claim->reportedDate() ? claim->reportedDate()->toMSecsSinceEpoch() : -1)
                           .arg(claim->claimDescription().value_or(QStringLiteral("-")));
            }
        });
        // The fetch asks for no order, so the lines are sorted before the two results are
        // compared.
        out.sort();
        return out;
    };
    // The reference result: obsolete claims are removed first, then each element is applied in
    // list order, so a later element for the same claim wins.
    const QStringList oneAtATime = importedWith([&](const ContextPtr &context) {
        Claim::removeObsoleteObjectsIn(list, context);
        for (const QJsonValue &element : list)
            Claim::newOrUpdatedFrom(element.toObject(), context);
    });
    const QStringList whole = importedWith([&](const ContextPtr &context) { Claim::importList(list, context); });
    EXPECT_EQ(whole, oneAtATime);
    // The earlier of the two stored "1,1" claims is the one updated; "1,2" is gone.
    EXPECT_EQ(whole.size(), 4);
    // Risk "r" stays although the element says 9, as the risk number is not changed by an update.
    EXPECT_TRUE(whole.contains(QStringLiteral("1,1 %1 risk r active 1 reported 1000 a").arg(lastStored - 3))) << whole.join('\n').toStdString();
    // Both elements for "3,1" show in one claim: risk 3 and the date 2000 come from the first, the
    // active flag and "again" from the second.
    EXPECT_TRUE(whole.contains(QStringLiteral("3,1 new risk 3 active 1 reported 2000 again"))) << whole.join('\n').toStdString();
}

TEST_F(ModelTest, ActiveClaimsOfARiskAreItsOwnActiveOnesEarliestFirst)
{
    auto customer = Customer::newOrUpdatedFrom(object(R"({"id":"c1"})"), mainContext());
    auto insurance = Insurance::create(mainContext());
    insurance->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Bil"));
    auto risc = CIRisc::newOrExistingRiscWith(QStringLiteral("3"), insurance, mainContext());
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("10"));
    // Only the first two belong in the result: the third is not active, and the fourth has the
    // same risk number but insurance 11 instead of 10. The one reported at 1000 comes before the
    // one at 3000, hence "10,2" before "10,1".
    for (const char *json : {R"({"forsikringsnr":"10","lopenr":"1","risikonr":"3","active":true,"meldtdato":3000})",
                             R"({"forsikringsnr":"10","lopenr":"2","risikonr":"3","active":true,"meldtdato":1000})",
                             R"({"forsikringsnr":"10","lopenr":"3","risikonr":"3","active":false})",
                             R"({"forsikringsnr":"11","lopenr":"4","risikonr":"3","active":true})"})
        Claim::newOrUpdatedFrom(object(json), mainContext());
    // Unsaved and saved alike.
    for (int round = 0; round < 2; ++round) {
        QStringList numbers;
        for (const auto &claim : Claim::activeClaims(risc))
            numbers << claim->claimNumber();
        EXPECT_EQ(numbers, QStringList({"10,2", "10,1"})) << round;
        ASSERT_TRUE(mainContext()->save());
    }
    Q_UNUSED(customer);
}

TEST(EnumPredicate, BuildsTheAttributeEqualityWithTheValuesText)
{
    const auto byNumber = predicate(Claim::Attributes::ClaimNumber, QStringLiteral("10,7"));
    EXPECT_EQ(byNumber.predicateFormat(), QStringLiteral("claimNumber == %@"));
    EXPECT_EQ(byNumber.arguments(), QVariantList{QStringLiteral("10,7")});
    // Values are passed on as text: true becomes "1" and 5 becomes "5".
    EXPECT_EQ(predicate(Claim::Attributes::IsActive, true).arguments(), QVariantList{QStringLiteral("1")});
    EXPECT_EQ(predicate(Customer::Attributes::Id, 5).arguments(), QVariantList{QStringLiteral("5")});
    // The third argument goes in front of the attribute's name, which lets the predicate reach it
    // through a relationship.
    EXPECT_EQ(predicate(Customer::Attributes::Id, QStringLiteral("x"), QStringLiteral("customer.")).predicateFormat(),
              QStringLiteral("customer.id == %@"));
    EXPECT_EQ(fromRawValue<Customer::Attributes>(QStringLiteral("mobilPhoneNumber")), Customer::Attributes::MobilPhoneNumber);
    // A name that is not one of the enum's attributes gives no value rather than some default
    // attribute.
    EXPECT_FALSE(fromRawValue<Customer::Attributes>(QStringLiteral("addressType")).has_value());
}
