/*
 * Builds car and travel risks with their insurance and customer for the chat tests, stored in a
 * database inside a temporary folder. Both factories take the one context that is set up on first
 * use, then share a private helper that fills in the numbers and links the objects. The fixed
 * values reappear in the request paths and bodies that the tests expect, so changing one here
 * means changing those too.
 */
#pragma once

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Coverage.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/DataManager.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/TIRisc.h"

#include <QTemporaryDir>

#include <memory>

namespace chattest {

// Risks in the framework's own database, in a temporary folder.
struct RiscFixtures {
    // Points the data manager at the temporary folder once and returns its context on each call.
    // Risks made by different tests in one run therefore share a database.
    static ck::ContextPtr context()
    {
        // Static, so the folder exists until the program ends; a QTemporaryDir removes its folder
        // when it is destroyed. It is declared before the initialiser below, which reads its path.
        static QTemporaryDir folder;
        // A static's initialiser runs a single time, so later calls leave the directory alone. It
        // has to run before the context is asked for.
        static bool ready = [] {
            ck::DataManager::sharedManager().setApplicationDocumentsDirectory(folder.path());
            return true;
        }();
        (void)ready;
        return ck::DataManager::sharedManager().managedObjectContext();
    }

    // A car risk of a customer with party reference "P-100", registration "AB12345".
    static std::shared_ptr<ck::CIRisc> carRisc(const QString &productRiscNumber = QStringLiteral("1460"), bool complete = true)
    {
        auto risc = ck::CIRisc::create(context());
        fill(risc, productRiscNumber, QStringLiteral("80001"), QStringLiteral("2"));
        // Without these four values the risk still has its numbers and its insurance, but no
        // vehicle data to send with a photo.
        if (complete) {
            risc->setValue(QStringLiteral("registrationNumber"), QStringLiteral("AB12345"));
            risc->setValue(QStringLiteral("make"), QStringLiteral("Volvo"));
            risc->setValue(QStringLiteral("model"), QStringLiteral("V70"));
            risc->setValue(QStringLiteral("firstRegisteredYear"), QStringLiteral("2012"));
        }
        auto coverage = ck::Coverage::create(context());
        coverage->setValue(QStringLiteral("productCoverageName"), QStringLiteral("Vogn Topp"));
        risc->addObject(QStringLiteral("coverages"), coverage);
        return risc;
    }

    static std::shared_ptr<ck::TIRisc> travelRisc(const QString &productRiscNumber = QStringLiteral("4370"))
    {
        auto risc = ck::TIRisc::create(context());
        fill(risc, productRiscNumber, QStringLiteral("83027466"), QStringLiteral("1"));
        return risc;
    }

private:
    // Sets what both kinds of risk need. The insurance number and risk number become path parts
    // such as 80001/2.
    static void fill(const std::shared_ptr<ck::Risc> &risc, const QString &product, const QString &insuranceNumber,
                     const QString &riscNumber)
    {
        risc->setValue(QStringLiteral("productRiscNumber"), product);
        risc->setValue(QStringLiteral("insuranceNumber"), insuranceNumber);
        risc->setValue(QStringLiteral("riscNumber"), riscNumber);
        auto customer = ck::Customer::create(context());
        // Reached from the risk through its insurance, and sent as forsikringstakerPartref when an
        // incident is created.
        customer->setValue(QStringLiteral("partyReference"), QStringLiteral("P-100"));
        auto insurance = ck::Insurance::create(context());
        insurance->setValue(QStringLiteral("insuranceDescription"), QStringLiteral("Forsikring ") + insuranceNumber);
        insurance->setObject(QStringLiteral("customer"), customer);
        risc->setObject(QStringLiteral("insurance"), insurance);
    }
};

} // namespace chattest
