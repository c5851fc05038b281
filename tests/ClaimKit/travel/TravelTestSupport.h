#pragma once

#include "../chat/RiscFixtures.h"
#include "../core/SandboxFixture.h"

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/travel/TIGenericReport.h"
#include "ClaimKit/travel/TIIntroCommandProviderStore.h"

#include <QJsonDocument>

namespace traveltest {

// The host app with a switch for whether the Google Maps app is installed.
class TravelHost : public TestHost {
public:
    bool googleMaps = true;
    bool canOpen(const QUrl &url) override { return url.scheme() != QLatin1String("comgooglemaps") || googleMaps; }
};

// The travel risk the sandbox knows, of a customer named Kari with a mobile number.
// The customer's "Nei" to each expense question that the claim calculators ask once the claim is
// saved (the sandbox's calculators, and the demo data's of either guide).
inline const QStringList kNoExpenses{"MEDISINSK-negative", "TRANSPORT-negative", "OVERNATTING-negative"};

inline std::shared_ptr<ck::TIRisc> sandboxTravelRisc()
{
    auto risc = chattest::RiscFixtures::travelRisc();
    risc->setValue(QStringLiteral("insuranceNumber"), QStringLiteral("72380952"));
    risc->setValue(QStringLiteral("riscNumber"), QStringLiteral("83027466"));
    auto customer = risc->insurance()->customer();
    customer->setValue(QStringLiteral("firstName"), QStringLiteral("Kari"));
    customer->setValue(QStringLiteral("mobilPhoneNumber"), QStringLiteral("+4791234567"));
    return risc;
}

inline ck::TIEmergencyService service(const QString &name, double latitude, double longitude,
                                      std::optional<QString> address = QStringLiteral("Calle Mayor 1"))
{
    ck::TIEmergencyService made;
    made.id = QStringLiteral("1");
    made.name = name;
    made.adress = std::move(address);
    made.country = QStringLiteral("Spania");
    made.city = QStringLiteral("Maspalomas");
    made.latitude = latitude;
    made.longitude = longitude;
    made.phoneNumbers = {QStringLiteral("+34928000000")};
    return made;
}

// A travel claim against the sandbox, prepared for the travel risk, with the host that records
// what it is asked to open.
class TravelTest : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        travelHost = std::make_shared<TravelHost>();
        ck::setFrameworkDelegate(travelHost);
        host = travelHost;
        ck::IncidentReporter::currentReporter().prepareForCreatingReport(sandboxTravelRisc());
    }

    // The back end with one of the travel routes' faults (sandbox/routes/TravelRoutes.cpp).
    void useScenario(const char *scenario) const
    {
        travelHost->baseURL = QUrl(QStringLiteral("https://www.solvarkin.test/__sandbox/travel/%1/").arg(QLatin1String(scenario)));
    }

    // The emergency help's first answer: the incident date now, "RE1000" and the travel report.
    static std::shared_ptr<ck::TIGenericReport> startEmergencyHelp()
    {
        ck::ButtonInputAction action;
        ck::TIIntroCommandProviderStore::TopLevelActionCommandProvider(ck::IncidentReporter::currentReporter())
            .execute(action, {}, nullptr, [](bool, ck::OptionalError) {});
        return std::dynamic_pointer_cast<ck::TIGenericReport>(ck::IncidentReporter::currentReporter().currentReport());
    }

    // The requests the sandbox saw whose path contains `part`.
    QJsonArray requestsTo(const QString &part) const
    {
        QJsonArray found;
        for (const auto &entry : sandbox.requests()) {
            if (entry.toObject().value("path").toString().contains(part))
                found.append(entry);
        }
        return found;
    }
    static QJsonObject body(const QJsonValue &entry)
    {
        return QJsonDocument::fromJson(entry.toObject().value("body").toString().toUtf8()).object();
    }

    std::shared_ptr<TravelHost> travelHost;
};

} // namespace traveltest
