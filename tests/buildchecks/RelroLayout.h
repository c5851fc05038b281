#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace buildcheck {

// What the dynamic loader reads of a program's or library's program headers to map it: where each
// loadable segment lies in memory, and the range it makes read-only once relocated (GNU_RELRO).
struct ProgramLayout {
    struct Range {
        std::uint64_t address = 0;
        std::uint64_t size = 0; // in memory
    };
    std::vector<Range> loads;
    std::optional<Range> relro;
};

// The layout of a 64-bit ELF program or shared library; none for any other file, or one that
// cannot be read.
std::optional<ProgramLayout> readProgramLayout(const QString &path);

// The pages that the loader makes read-only after relocation and that no loadable segment maps.
// The loader protects from the RELRO start rounded down to a page up to its end rounded down; a
// page in that span that nothing maps makes it refuse the whole program ("cannot apply additional
// memory protection after relocation: Cannot allocate memory"). Sound layouts have none.
std::vector<std::uint64_t> unmappedRelroPages(const ProgramLayout &layout, std::uint64_t pageSize);

} // namespace buildcheck
