#pragma once

#include <QHashFunctions>

namespace platform {

// One square of an XYZ tile pyramid: zoom level z, column x (west to east) and row y (north to
// south), each in 0 .. 2^z - 1.
struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;

    bool isValid() const { return z >= 0 && z <= 30 && x >= 0 && y >= 0 && x < (1 << z) && y < (1 << z); }
    // The square one level up that covers this one.
    TileKey parent() const { return {z - 1, x >> 1, y >> 1}; }

    bool operator==(const TileKey &other) const = default;
};

inline size_t qHash(const TileKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.z, key.x, key.y);
}

} // namespace platform
