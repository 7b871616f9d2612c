#include "OfficeConverter.h"

#include "CallMailbox.h"
#include "ImportSource.h"
#include "LanguageHandler.h"
#include "MessageText.h"
#include "OverrideCursor.h"
#include "QvError.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {


// Ends a running converter from another thread. A cancel is sticky: one that
// comes before the converter has started ends it as soon as it starts.
class Cancellation
{
public:
    void cancel()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        if (m_group > 0)
            ::kill(-m_group, SIGKILL);
    }
    // The converter's process group, from its start to its end; false when
    // it is cancelled already.
    bool attach(pid_t group)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_group = group;
        return !m_cancelled;
    }
    void detach()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_group = 0;
    }
    bool cancelled() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    pid_t m_group = 0;
};

// The outcome of one run, made on the worker thread.
struct RunResult
{
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;
    int exitCode = -1;
    QString errorOutput;
};

RunResult runProcess(const QString &program, const QStringList &arguments, std::chrono::milliseconds timeLimit,
                     Cancellation &cancellation)
{
    RunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // LibreOffice's starter leaves the real office process as its child: a
    // group of their own lets a kill reach both.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(int(timeLimit.count())))
        return result;
    result.started = true;
    const pid_t group = pid_t(process.processId());
    if (!cancellation.attach(group))
        ::kill(-group, SIGKILL);
    const bool finished = process.waitForFinished(int(timeLimit.count()));
    if (!finished)
        ::kill(-group, SIGKILL);
    process.waitForFinished(-1);
    cancellation.detach();
    // Whatever the starter left behind goes with it.
    ::kill(-group, SIGKILL);
    result.cancelled = cancellation.cancelled();
    result.timedOut = !finished && !result.cancelled;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// What LibreOffice said went wrong: its error lines, without the warnings
// it prints on every start.
QString converterErrors(const QString &output)
{
    QStringList errors;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("Warning:")))
            errors.append(line.trimmed());
    const QString text = errors.join(QLatin1Char(' '));
    return text.isEmpty() ? text : QStringLiteral("\nLibreOffice: ") + text.left(300);
}

// The conversion's progress over the window that waits for it. It cannot be
// closed, only cancelled, and stays up until the converter has ended, so
// that nothing behind it can be used meanwhile.
class ConversionProgress : public QDialog
{
public:
    ConversionProgress(QWidget *owner, const QString &source, std::function<void()> onCancel)
        : QDialog(owner), m_onCancel(std::move(onCancel))
    {
        setObjectName(QStringLiteral("OfficeConversionProgress"));
        setWindowTitle(owner->windowTitle());
        setWindowModality(Qt::ApplicationModal);
        m_label = new QLabel(MessageText("Comm.OfficeConverting", "正在用LibreOffice转换“%s”，请稍候……",
                                     {QFileInfo(source).fileName()}),
                             this);
        m_label->setWordWrap(true);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0); // LibreOffice tells nothing of how far it is
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        m_cancel = buttons->button(QDialogButtonBox::Cancel);
        m_cancel->setObjectName(QStringLiteral("btnCancel"));
        connect(buttons, &QDialogButtonBox::rejected, this, &ConversionProgress::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(bar);
        layout->addWidget(buttons);
        setMinimumWidth(360);
    }

    void reject() override
    {
        if (!m_cancel->isEnabled())
            return;
        m_cancel->setEnabled(false);
        m_label->setText(MessageText("Comm.OfficeCancelling", "正在停止LibreOffice……"));
        m_onCancel();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        reject();
    }

private:
    std::function<void()> m_onCancel;
    QLabel *m_label;
    QPushButton *m_cancel;
};

// Runs `work` on a thread of its own while this thread keeps its events
// going: only the progress window's input when there is one, else none.
RunResult runOffThisThread(const std::function<RunResult()> &work, ConversionProgress *progress)
{
    RunResult result;
    QEventLoop loop;
    CallMailbox mailbox;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        result = work();
        mailbox.Post([&loop] { loop.quit(); });
    }));
    thread->start();
    if (progress) {
        const ScopedOverrideCursor busy(Qt::BusyCursor);
        progress->show();
        loop.exec();
        progress->hide();
    } else {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    thread->wait();
    return result;
}

} // namespace

QString OfficeConverter::DefaultProgram()
{
    return QStringLiteral("soffice");
}

OfficeConverter::OfficeConverter(QString program, std::chrono::milliseconds timeLimit)
    : m_program(std::move(program)), m_timeLimit(timeLimit)
{
}

bool OfficeConverter::IsAvailable() const
{
    const QFileInfo given(m_program);
    if (given.isAbsolute())
        return given.isFile() && given.isExecutable();
    return !QStandardPaths::findExecutable(m_program).isEmpty();
}

QString OfficeConverter::Convert(const QString &source, const QString &format, const QString &outputFolder,
                                 QWidget *progressOwner) const
{
    ImportSource::Check(source);
    if (!IsAvailable())
        throw QvError(MessageText("Comm.OfficeNotInstalled", "没有找到LibreOffice，无法导入此文档。"));
    const QTemporaryDir profile(QDir::temp().filePath(QStringLiteral("qv-office-XXXXXX")));
    if (!profile.isValid())
        throw QvError(MessageText("Comm.CreateDirFail", "创建目录失败！"));
    Cancellation cancellation;
    std::unique_ptr<ConversionProgress> progress;
    if (progressOwner)
        progress = std::make_unique<ConversionProgress>(progressOwner, source, [&] { cancellation.cancel(); });
    const RunResult result = runOffThisThread(
        [&] {
            const QStringList arguments = {
                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
                QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"), QStringLiteral("--nodefault"),
                QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outputFolder,
                QFileInfo(source).absoluteFilePath()};
            return runProcess(m_program, arguments, m_timeLimit, cancellation);
        },
        progress.get());
    if (result.cancelled)
        return QString();
    if (!result.started)
        throw QvError(MessageText("Comm.OfficeNotInstalled", "没有找到LibreOffice，无法导入此文档。"));
    if (result.timedOut)
        throw QvError(MessageText("Comm.OfficeTimeout", "LibreOffice在%d秒内没有完成转换。",
                              {qlonglong(std::chrono::ceil<std::chrono::seconds>(m_timeLimit).count())}));
    if (result.exitCode != 0)
        throw QvError(MessageText("Comm.OfficeConvertFail", "LibreOffice无法转换此文档。") +
                      converterErrors(result.errorOutput));
    const QFileInfo output(QDir(outputFolder).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format));
    if (!output.isFile() || output.size() == 0)
        throw QvError(MessageText("Comm.OfficeNoOutput", "LibreOffice没有写出转换结果：文档已损坏或不是此类文档。") +
                      converterErrors(result.errorOutput));
    return output.absoluteFilePath();
}
