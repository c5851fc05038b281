#pragma once

#include <QString>

#include <array>
#include <optional>

namespace ck {

// The car incident codes the flows compare with (reached as IncidentPicker::...). Raw value and
// identifier are the case name.
namespace incidentcodes {

template <typename Enum, std::size_t N>
struct IncidentCodeTable {
    std::array<const char *, N> names;

    QString rawValue(Enum value) const { return QString::fromLatin1(names[static_cast<std::size_t>(value)]); }
    std::optional<Enum> fromRawValue(const QString &raw) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (raw == QLatin1String(names[i]))
                return static_cast<Enum>(i);
        }
        return std::nullopt;
    }
};

enum class CITopLevelIncidentType { AR1000, AR2000, AR9000, AR9100 };
enum class CIAR1000SubLevelIncidentType { MV004, MV005, MV007, MV008, MV010, MV012, MV013 };
enum class CIAR2000SubLevelIncidentType { MV020, MV028, MV025 };
enum class CIAR9000SubLevelIncidentType { MV060 };
enum class CIAR9100SubLevelIncidentType { MV050 };

inline constexpr IncidentCodeTable<CITopLevelIncidentType, 4> ciTopLevel{{"AR1000", "AR2000", "AR9000", "AR9100"}};
inline constexpr IncidentCodeTable<CIAR1000SubLevelIncidentType, 7> ciAR1000SubLevel{
    {"MV004", "MV005", "MV007", "MV008", "MV010", "MV012", "MV013"}};
inline constexpr IncidentCodeTable<CIAR2000SubLevelIncidentType, 3> ciAR2000SubLevel{{"MV020", "MV028", "MV025"}};
inline constexpr IncidentCodeTable<CIAR9000SubLevelIncidentType, 1> ciAR9000SubLevel{{"MV060"}};
inline constexpr IncidentCodeTable<CIAR9100SubLevelIncidentType, 1> ciAR9100SubLevel{{"MV050"}};

// IPIncidentType.identifier: the raw value.
inline QString identifier(CITopLevelIncidentType v) { return ciTopLevel.rawValue(v); }
inline QString identifier(CIAR1000SubLevelIncidentType v) { return ciAR1000SubLevel.rawValue(v); }
inline QString identifier(CIAR2000SubLevelIncidentType v) { return ciAR2000SubLevel.rawValue(v); }
inline QString identifier(CIAR9000SubLevelIncidentType v) { return ciAR9000SubLevel.rawValue(v); }
inline QString identifier(CIAR9100SubLevelIncidentType v) { return ciAR9100SubLevel.rawValue(v); }

} // namespace incidentcodes

} // namespace ck
