// The main of the benchmarks that draw text: fonts and images need a
// QGuiApplication, on the offscreen platform unless the caller chose one, and
// the heap kept as the program keeps it.
#include "HeapPolicy.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    HeapPolicy::keepFreedMemory();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
