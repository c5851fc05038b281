#pragma once

// Runs the benchmarks the command line selects, reported on the console as the library reports
// them, and tells whether any of them erred (SkipWithError): a program whose benchmark erred ends
// with a failure, which scripts/bench passes on, rather than with a table of the runs that went.
#include <benchmark/benchmark.h>

#include <vector>

namespace svkbench {

// False when a benchmark erred.
inline bool runBenchmarks()
{
    class Reporter : public benchmark::ConsoleReporter {
    public:
        Reporter() : ConsoleReporter(OO_Tabular) {}
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs)
                erred = erred || run.error_occurred;
            ConsoleReporter::ReportRuns(runs);
        }
        bool erred = false;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return !reporter.erred;
}

} // namespace svkbench
