// A Word import runs LibreOffice once per document. Its first start makes
// the profile it keeps; every later one must stay short: the target is a
// one-page .docx converted into RTF in under 5 s on an idle machine
// (BM_WordImportAfterTheFirst, read as its median).
//
// Runs the LibreOffice the machine has ("soffice"), with a profile of its own
// that the first, unmeasured conversion makes; skipped without LibreOffice.
#include "OfficeConverter.h"
#include "QvError.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString onePageDocument()
{
    return QDir(QStringLiteral(QV_SOURCE_DIR)).filePath(QStringLiteral("tests/ui/office/welcome.docx"));
}

void BM_WordImportAfterTheFirst(benchmark::State &state)
{
    const QTemporaryDir profile;
    const OfficeConverter converter(OfficeConverter::DefaultProgram(), OfficeConverter::DefaultTimeLimit,
                                    profile.filePath(QStringLiteral("profile")));
    if (!converter.IsAvailable()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    try {
        const QTemporaryDir first;
        converter.Convert(onePageDocument(), QStringLiteral("rtf"), first.path());
        for (auto _ : state) {
            const QTemporaryDir output;
            benchmark::DoNotOptimize(converter.Convert(onePageDocument(), QStringLiteral("rtf"), output.path()));
        }
    } catch (const QvError &error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_WordImportAfterTheFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
