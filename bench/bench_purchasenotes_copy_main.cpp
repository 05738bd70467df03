// The program of the copy of another company's sales delivery notes as
// purchase delivery notes (bench_purchasenotes_copy.cpp), until it joins
// the other purchase delivery-note benchmarks in one program.
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "sales/salesLibrary.h"

#include "kxBenchDatabase.h"
#include "kxBenchSmoke.h"

#include <QCoreApplication>

#include <cstdio>

void RegisterPurchaseNotesCopyBenchmarks();
void ReportPurchaseNotesCopyBenchmarks();

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&sales::Library()});
    RegisterPurchaseNotesCopyBenchmarks();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nTargets of this run (median per iteration):\n");
    ReportPurchaseNotesCopyBenchmarks();
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
