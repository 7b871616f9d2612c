// The window with a 10 MB project of text regions as its last project. The
// targets: the window is on screen (its first paint) in under a second, and
// the project loads after that, while the window keeps processing events.
#include "BenchProject.h"
#include "main.h"
#include "uSystemConfigHandler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace {

// Remembers when the window's first drawing was done: its first paint event
// posts a call, which runs once that drawing has been flushed (the window's
// widgets are drawn and flushed within one event).
class FirstPaint : public QObject
{
public:
    using Clock = std::chrono::steady_clock;

    explicit FirstPaint(QWidget &window) : m_window(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_drawnAt.has_value(); }
    Clock::time_point drawnAt() const { return *m_drawnAt; }
    // How often a progress of the window's was drawn.
    int progressPaints() const { return m_progressPaints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window == &m_window && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(this, [this] { m_drawnAt = Clock::now(); }, Qt::QueuedConnection);
        } else if (qobject_cast<const QProgressDialog *>(window) && window->parentWidget() == &m_window) {
            ++m_progressPaints;
        }
        return false;
    }

private:
    QWidget &m_window;
    bool m_painted = false;
    std::optional<Clock::time_point> m_drawnAt;
    int m_progressPaints = 0;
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
    std::vector<double> progressPaints;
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
        // Not the time processEvents returns: the call that drew the window
        // may go on to run the loading queued behind the drawing.
        shown.push_back(std::chrono::duration<double>(paint.drawnAt() - start).count());
        while (!projectLoaded(form, programs))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        loaded.push_back(since());
        progressPaints.push_back(paint.progressPaints());
    }
    state.counters["shown_ms"] = Bench::median(shown) * 1e3;
    state.counters["loaded_ms"] = Bench::median(loaded) * 1e3;
    // The user sees the loading advance: more than a couple of drawings.
    state.counters["progress_paints"] = Bench::median(progressPaints);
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
