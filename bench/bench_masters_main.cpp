// The program bench_masters: the company masters' benchmarks, run with a
// Qt core application.
#include "framework/data/kxUtils.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

void BenchMastersPostcodesCleanUp();

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchMastersPostcodesCleanUp();
    return 0;
}
