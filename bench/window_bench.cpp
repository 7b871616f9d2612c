// The window with a 10 MB project of text regions as its last project. The
// targets: the window is on screen (its first paint) in under a second, and
// the project loads after that, while the window keeps processing events.
#include "BenchProject.h"
#include "main.h"
#include "uSystemConfigHandler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Remembers when a widget of the window was first painted.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget &window) : m_window(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &m_window)
            m_seen = true;
        return false;
    }

private:
    QWidget &m_window;
    bool m_seen = false;
};

bool projectLoaded(const TMainForm &form, int programs)
{
    return form.Project().count() == 1 && form.Project().at(0)->Programs().count() == programs;
}

void BM_WindowWithLargeLastProject(benchmark::State &state)
{
    const int programs = int(state.range(0));
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("config"));
    QDir(folder.path()).mkpath(QStringLiteral("Project"));
    QFile::copy(QStringLiteral(QV_APP_DIR_BUILT "/config/CardModels.dll"),
                folder.filePath(QStringLiteral("config/CardModels.dll")));
    const QString projectFile = folder.filePath(QStringLiteral("Project/big.qvp"));
    {
        TSystemConfigHandler store(folder.path());
        TSystemConfigHandler::SetInstance(&store);
        TCardModelInfoHandler models(folder.filePath(QStringLiteral("config/")));
        TCardModelInfoHandler::SetInstance(&models);
        QFile file(projectFile);
        file.open(QIODevice::WriteOnly);
        file.write(Bench::textProjectBytes(programs));
        file.close();
        TCardModelInfoHandler::SetInstance(nullptr);
        TSystemConfigHandler::SetInstance(nullptr);
    }
    std::vector<double> shown;
    std::vector<double> loaded;
    for (auto _ : state) {
        {
            TSystemConfigHandler settings(folder.path());
            settings.LoadSettings();
            settings.SetLastProjectFileName(projectFile);
        }
        const auto start = std::chrono::steady_clock::now();
        const auto since = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        TMainForm form(folder.path());
        FirstPaint paint(form);
        form.show();
        while (!paint.seen())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        shown.push_back(since());
        while (!projectLoaded(form, programs))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        loaded.push_back(since());
    }
    state.counters["shown_ms"] = Bench::median(shown) * 1e3;
    state.counters["loaded_ms"] = Bench::median(loaded) * 1e3;
}
BENCHMARK(BM_WindowWithLargeLastProject)->ArgName("programs")->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
