/*
 * Runs the linked benchmarks under a QCoreApplication and exits with 1 if any erred.
 */
#include "RunBenchmarks.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool ran = svkbench::runBenchmarks();
    benchmark::Shutdown();
    return ran ? 0 : 1;
}
