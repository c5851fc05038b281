/*
 * Turns the program headers of an ELF file into address ranges, then finds by page arithmetic the
 * protected pages with nothing mapped under them. The reader's result is the input of the page
 * check, and neither keeps state between calls.
 */
#include "RelroLayout.h"

#include <QFile>

#include <cstring>

#include <elf.h>

namespace buildcheck {

std::optional<ProgramLayout> readProgramLayout(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Elf64_Ehdr header;
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN)
        return std::nullopt;
    QByteArray segments;
    if (header.e_phentsize == sizeof(Elf64_Phdr) && file.seek(qint64(header.e_phoff)))
        segments = file.read(qint64(header.e_phnum) * qint64(sizeof(Elf64_Phdr)));
    // A failed seek, a short read or another entry size ends here, so each memcpy below stays
    // inside the bytes read.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || segments.size() != qsizetype(header.e_phnum * sizeof(Elf64_Phdr)))
        return std::nullopt;
    ProgramLayout layout;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, segments.constData() + i * sizeof segment, sizeof segment);
        const ProgramLayout::Range range{segment.p_vaddr, segment.p_memsz};
        if (segment.p_type == PT_LOAD)
            layout.loads.push_back(range);
        else if (segment.p_type == PT_GNU_RELRO)
            layout.relro = range;
    }
    return layout;
}

std::vector<std::uint64_t> unmappedRelroPages(const ProgramLayout &layout, std::uint64_t pageSize)
{
    std::vector<std::uint64_t> unmapped;
    if (!layout.relro)
        return unmapped;
    const auto down = [&](std::uint64_t address) { return address - address % pageSize; };
    // pageSize must not be zero. A range at 0x2e7ff9 of size 0x7007 ends at 0x2ef000, so the pages
    // checked run from 0x2e7000 to 0x2ee000.
    const std::uint64_t end = down(layout.relro->address + layout.relro->size);
    for (std::uint64_t page = down(layout.relro->address); page < end; page += pageSize) {
        bool mapped = false;
        // Page is aligned, so the unrounded end suffices: 0x800 bytes at 0x3000 map page 0x3000
        // but not 0x4000.
        for (const ProgramLayout::Range &load : layout.loads)
            mapped = mapped || (page >= down(load.address) && page < load.address + load.size);
        if (!mapped)
            unmapped.push_back(page);
    }
    return unmapped;
}

} // namespace buildcheck
