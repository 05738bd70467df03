// The program bench_masters: the company masters' benchmarks, run with a
// Qt core application.
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersLibrary.h"

#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

// The benchmarks register themselves through static initialisers, so main needs only these two
// functions from their files.
void BenchMastersPostcodesCleanUp();
void BenchMastersCopyCleanUp();

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&FrameworkDataLibrary(), &masters::Library()});
    Session().CurrentCompany = 0;
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    // Clears the static database maps while app still exists; left alone, their connections would
    // close after main and the PostgreSQL schemas would stay on the server.
    BenchMastersPostcodesCleanUp();
    BenchMastersCopyCleanUp();
    return BenchExitCode();
}
