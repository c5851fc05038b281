#pragma once

#include "ClaimKit/model/Risc.h"

namespace ck {

// A travel risk: a risk with the cover's descriptions as the back end writes them.
class TIRisc : public Risc, public CreateableEntity<TIRisc>, public FetchableEntity<TIRisc> {
public:
    static constexpr const char *className = "TIRisc";
    using CoreDataEntity<TIRisc>::entityName;
    using CreateableEntity<TIRisc>::create;
    using FetchableEntity<TIRisc>::fetchSingle;
    using FetchableEntity<TIRisc>::fetchAll;

    std::optional<QString> type() const { return optionalString("type"); }
    std::optional<QString> scope() const { return optionalString("scope"); }
    std::optional<QString> luggageSumOnePerson() const { return optionalString("luggageSumOnePerson"); }
    std::optional<QString> luggageSumFamily() const { return optionalString("luggageSumFamily"); }
    std::optional<QString> durationOnePerson() const { return optionalString("durationOnePerson"); }
    std::optional<QString> durationFamily() const { return optionalString("durationFamily"); }
    std::optional<QString> area() const { return optionalString("area"); }
    std::optional<QString> numberOfPersons() const { return optionalString("numberOfPersons"); }

    static std::shared_ptr<TIRisc> newOrExistingRiscWith(const QString &riscNumber,
                                                         const std::shared_ptr<Insurance> &insurance,
                                                         const ContextPtr &context);
    // Imports the risk into `insurance`, found by its number or made; `imported` (when given) gets
    // the risk that was found or made, also when the import fails after that.
    static std::optional<RequestError> insertOrUpdateRiscFrom(const QJsonObject &json,
                                                              const std::shared_ptr<Insurance> &insurance,
                                                              const ContextPtr &context,
                                                              std::shared_ptr<Risc> *imported = nullptr);
    static void trySetTravelSpesificValuesFor(const std::shared_ptr<TIRisc> &risc, const QJsonObject &json);
};

} // namespace ck
