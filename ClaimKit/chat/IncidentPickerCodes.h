/*
 * Gives the incident codes a type of their own and ties each to its text through a RawValues
 * specialization, which the raw-value helpers use to convert. The enums sit in a nested namespace,
 * while the specializations follow in ck after it is closed. A new code needs an enumerator, a
 * table pair and a higher count.
 */
#pragma once

#include "ClaimKit/model/RawValueEnum.h"

#include <QString>

namespace ck {

// The car incident codes the flows compare with (reached as IncidentPicker::...). Raw value and
// identifier are the case name; fromRawValue<E>() makes a case from its exact raw value.
namespace incidentcodes {

enum class CITopLevelIncidentType { AR1000, AR2000, AR9000, AR9100 };
enum class CIAR1000SubLevelIncidentType { MV004, MV005, MV007, MV008, MV010, MV012, MV013 };
enum class CIAR2000SubLevelIncidentType { MV020, MV028, MV025 };
enum class CIAR9000SubLevelIncidentType { MV060 };
enum class CIAR9100SubLevelIncidentType { MV050 };

// IPIncidentType.identifier: the raw value.
template <typename E>
QString identifier(E code)
{
    // Resolved when a caller instantiates the template, so the tables may come further down in the
    // file.
    return rawValue(code);
}

} // namespace incidentcodes

// N has to equal the number of pairs: too many fail to compile, while too few leave trailing
// entries with a null text. The pairs are taken as variadic arguments because the preprocessor
// splits them at the commas inside their braces. The local alias E lets each pair name its case
// briefly.
#define CK_INCIDENT_CODES(Enum, N, ...)                                                                                \
    template <>                                                                                                        \
    struct RawValues<incidentcodes::Enum> {                                                                            \
        using E = incidentcodes::Enum;                                                                                 \
        static constexpr std::array<std::pair<E, const char *>, N> table{{__VA_ARGS__}};                               \
    };

// Each text repeats its case name exactly, as the conversion from text matches the whole raw
// value.
CK_INCIDENT_CODES(CITopLevelIncidentType, 4, {E::AR1000, "AR1000"}, {E::AR2000, "AR2000"}, {E::AR9000, "AR9000"},
                  {E::AR9100, "AR9100"})
CK_INCIDENT_CODES(CIAR1000SubLevelIncidentType, 7, {E::MV004, "MV004"}, {E::MV005, "MV005"}, {E::MV007, "MV007"},
                  {E::MV008, "MV008"}, {E::MV010, "MV010"}, {E::MV012, "MV012"}, {E::MV013, "MV013"})
CK_INCIDENT_CODES(CIAR2000SubLevelIncidentType, 3, {E::MV020, "MV020"}, {E::MV028, "MV028"}, {E::MV025, "MV025"})
CK_INCIDENT_CODES(CIAR9000SubLevelIncidentType, 1, {E::MV060, "MV060"})
CK_INCIDENT_CODES(CIAR9100SubLevelIncidentType, 1, {E::MV050, "MV050"})

#undef CK_INCIDENT_CODES

} // namespace ck
