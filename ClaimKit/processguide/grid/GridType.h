#pragma once

namespace ck {

// The kind of grid a grid screen runs: a process-guide grid stores one choice per answered cell
// in the report; a calculator grid computes the calculator's result from its rows.
enum class GridType { Processguide, Calculator };

} // namespace ck
