// Opening a project reads its records; what a text region lays out waits
// until the region is first drawn or built. The target: a 10 MB project of
// text regions opens at 100 MB/s or more ("MB/s", the median of the
// repetitions).
#include "BenchProject.h"
#include "uCardModelInfo.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_OpenTextProject(benchmark::State &state)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("config"));
    TSystemConfigHandler store(folder.path());
    TSystemConfigHandler::SetInstance(&store);
    TCardModelInfoHandler models(QStringLiteral(QV_APP_DIR_BUILT "/config/"));
    TCardModelInfoHandler::SetInstance(&models);

    const QByteArray bytes = Bench::textProjectBytes(int(state.range(0)));
    const QString fileName = folder.filePath(QStringLiteral("big.qvp"));
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();

    std::vector<double> times;
    for (auto _ : state) {
        TLedFactoryList project;
        times.push_back(Bench::timed([&] { GetProjectHandler().LoadFromFile(project, fileName); }));
        if (project.count() != 1)
            state.SkipWithError("the project was not read");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["MB/s"] = double(bytes.size()) / 1e6 / Bench::median(times);
    TCardModelInfoHandler::SetInstance(nullptr);
    TSystemConfigHandler::SetInstance(nullptr);
}
BENCHMARK(BM_OpenTextProject)->ArgName("programs")->Arg(64)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
