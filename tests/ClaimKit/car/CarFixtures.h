/*
 * Builds the data the car tests claim on: one object context in a temporary folder, one customer
 * shared by all, and a new car with its insurance for each call. The functions build on each
 * other, from context to customer to carRisc to reportFor, so a test can start with whichever it
 * needs. reportFor works on the shared reporter and so replaces what an earlier test prepared
 * there.
 */
#pragma once

#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/IncidentPickerChoice.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"

#include <QTemporaryDir>

#include <memory>

namespace cartest {

inline ck::ContextPtr context()
{
    // Static, so the folder lasts as long as the test process; QTemporaryDir deletes it when
    // destroyed.
    static QTemporaryDir folder;
    // The static initialiser runs once, which sets the directory before the context is first
    // fetched here and leaves it alone on later calls.
    static bool ready = [] {
        ck::DataManager::sharedManager().setApplicationDocumentsDirectory(folder.path());
        return true;
    }();
    (void)ready;
    return ck::DataManager::sharedManager().managedObjectContext();
}

// The one signed-in customer of the test database.
inline std::shared_ptr<ck::Customer> customer()
{
    // Made on the first call and then handed out again. A test that changes a value changes it for
    // the tests that follow in the same process.
    static std::shared_ptr<ck::Customer> made = [] {
        auto customer = ck::Customer::create(context());
        customer->setValue(QStringLiteral("id"), QStringLiteral("C-1"));
        customer->setValue(QStringLiteral("firstName"), QStringLiteral("Kari"));
        customer->setValue(QStringLiteral("lastName"), QStringLiteral("Nordmann"));
        customer->setValue(QStringLiteral("mobilPhoneNumber"), QStringLiteral("98765432"));
        customer->setValue(QStringLiteral("zipCode"), QStringLiteral("0150"));
        customer->setValue(QStringLiteral("partyReference"), QStringLiteral("P-100"));
        return customer;
    }();
    return made;
}

// A Volvo, AB12345, on insurance 80001 (risk 2) of the customer, covered by "Vogn Topp".
inline std::shared_ptr<ck::CIRisc> carRisc(bool withRegistration = true)
{
    // Each call adds a new risk, coverage and insurance to the shared context, so two calls give
    // two objects with the same numbers.
    auto risc = ck::CIRisc::create(context());
    risc->setValue(QStringLiteral("productRiscNumber"), QStringLiteral("1460"));
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("80001"));
    risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("2"));
    // Without registration the value is left unset, not set to an empty text; the payload test
    // relies on this.
    if (withRegistration)
        risc->setValue(QStringLiteral("registrationNumber"), QStringLiteral("AB12345"));
    risc->setValue(QStringLiteral("make"), QStringLiteral("Volvo"));
    risc->setValue(QStringLiteral("model"), QStringLiteral("V70"));
    risc->setValue(QStringLiteral("firstRegisteredYear"), QStringLiteral("2012"));
    auto coverage = ck::Coverage::create(context());
    coverage->setValue(QStringLiteral("productCoverageName"), QStringLiteral("Vogn Topp"));
    risc->addObject(QStringLiteral("coverages"), coverage);
    auto insurance = ck::Insurance::create(context());
    insurance->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Bilforsikring"));
    insurance->setObject(QStringLiteral("customer"), customer());
    // The customer is not set on the risk itself: it is reached through the insurance.
    risc->setObject(QStringLiteral("insurance"), insurance);
    return risc;
}

// The reporter prepared for the car with the picker's choices, the report made.
inline std::shared_ptr<ck::IncidentReportType> reportFor(const QString &topLevel, const QString &subLevel = QString())
{
    auto &reporter = ck::IncidentReporter::currentReporter();
    // The order matters: prepare for the car, register the choices, then generate the report from
    // them.
    reporter.prepareForCreatingReport(carRisc());
    reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::topLevel(topLevel));
    // An empty subLevel registers the top level alone; the group code and name are the same for
    // all sub levels.
    if (!subLevel.isEmpty())
        reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::subLevel(subLevel, QStringLiteral("PG-1"), QStringLiteral("GRUPPE")));
    reporter.generateReportFromIncidentPickerChoices();
    return reporter.currentReport();
}

// The id is also part of the name: "7" gives "Verksted 7". The braces fill the members in their
// declared order, so a member added before the phone would shift these texts.
inline ck::CIPSVWorkshop workshop(const QString &id, const QString &phone = QStringLiteral("22889900"))
{
    return ck::CIPSVWorkshop{id, QStringLiteral("Verksted ") + id, QStringLiteral("Veien 1"), QStringLiteral("0580"),
                             QStringLiteral("OSLO"), phone};
}

} // namespace cartest
