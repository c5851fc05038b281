// Every program and library the build makes is one the dynamic loader accepts: the range it makes
// read-only after relocation lies in pages that the program's segments map. A linker that put the
// start of that range in a page of its own (mold, with a thread-local section of one byte just
// before the first writable page) made a program that a one-line change kept from starting.
#include "RelroLayout.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using buildcheck::ProgramLayout;

TEST(RelroLayout, PagesTheLoaderProtectsButNothingMapsAreFound)
{
    using Range = ProgramLayout::Range;
    const struct {
        const char *layout;
        ProgramLayout program;
        std::vector<std::uint64_t> unmapped;
    } cases[] = {
        // The program as mold laid it out: its read-only, executable and two writable segments,
        // the thread-local byte 3 bytes before the first writable segment, in that segment's page.
        {"mold, thread-local byte in the writable segment's page",
         {{{0, 0x1ab858}, {0x1ac860, 0x1399d5}, {0x2e7238, 0x6dc8}, {0x2eecb0, 0x3d88}}, Range{0x2e7235, 0x6dcb}},
         {}},
        // After a one-line change of its main: the byte 7 bytes before the page where the writable
        // segment starts. The page before is protected, and nothing maps it.
        {"mold, thread-local byte alone in the page before the writable segment",
         {{{0, 0x1ac5d8}, {0x1ad5e0, 0x139a19}, {0x2e8000, 0x7000}, {0x2efa70, 0x3d88}}, Range{0x2e7ff9, 0x7007}},
         {0x2e7000}},
        // lld, the same change: the range starts where the writable segment does.
        {"lld", {{{0, 0x1af33c}, {0x1b0340, 0x1399f0}, {0x2ead30, 0x6a18}, {0x2f2760, 0x3d98}}, Range{0x2ead30, 0x72d0}}, {}},
        // A range over two pages, the segment that maps them stopping after the first.
        {"writable segment short of the range's end", {{{0x1000, 0x2000}, {0x3000, 0x800}}, Range{0x3000, 0x2100}}, {0x4000}},
        // A range within one page protects nothing; no range, nothing either.
        {"range within one page", {{{0x1000, 0x800}}, Range{0x5010, 0x100}}, {}},
        {"no range", {{{0x1000, 0x800}}, std::nullopt}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(buildcheck::unmappedRelroPages(c.program, 0x1000), c.unmapped) << c.layout;
}

TEST(RelroLayout, EveryProgramAndLibraryOfTheBuildLoads)
{
    const std::uint64_t pageSize = std::uint64_t(::sysconf(_SC_PAGESIZE));
    QStringList checked;
    QStringList refused;
    const QDir root(QFileInfo(QStringLiteral(BUILD_ROOT)).absoluteFilePath());
    QDirIterator files(root.path(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.endsWith(QLatin1String(".so")) && !path.contains(QLatin1String(".so.")) && !QFileInfo(path).isExecutable())
            continue;
        const auto layout = buildcheck::readProgramLayout(path);
        if (!layout)
            continue; // a script, or an object that is no program
        const QString name = root.relativeFilePath(path);
        checked << name;
        if (!buildcheck::unmappedRelroPages(*layout, pageSize).empty())
            refused << name;
    }
    EXPECT_TRUE(refused.isEmpty()) << "the loader would refuse: " << qPrintable(refused.join(QStringLiteral(", ")));
    // The walk found the build's programs and libraries, not an empty folder.
    EXPECT_TRUE(checked.contains(QStringLiteral("app/solvarkin"))) << qPrintable(checked.join(QStringLiteral(", ")));
    EXPECT_TRUE(checked.contains(QStringLiteral("ClaimKit/libClaimKit.so.1.0.0"))) << qPrintable(checked.join(QStringLiteral(", ")));
}
