/*
 * Converts a document by running LibreOffice from the command line and returns the path of the new
 * file, or throws QvError. Convert checks that the program exists, makes a temporary profile and
 * has runProcess do the work on a worker thread while the calling thread keeps an event loop
 * turning. The worker only fills in a RunResult; Convert judges it afterwards on its own thread,
 * where the errors are thrown.
 */
#include "OfficeConverter.h"

#include "LanguageHandler.h"
#include "QvError.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

QString message(const char *key, const char *defaultText, const QVariantList &args = {})
{
    return TLanguageHandler::Instance().FormatMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText), args);
}

// The outcome of one run, made on the worker thread.
struct RunResult
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QString errorOutput;
};

// The QProcess is created, waited for and destroyed on the one worker thread. The time limit
// applies to the start and to the run separately.
RunResult runProcess(const QString &program, const QStringList &arguments, std::chrono::milliseconds timeLimit)
{
    RunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A program that reads its input meets the end at once and does not wait for it.
    process.setStandardInputFile(QProcess::nullDevice());
    // LibreOffice's starter leaves the real office process as its child: a
    // group of their own lets a kill reach both.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(int(timeLimit.count())))
        return result;
    result.started = true;
    // setsid makes the child the leader of its group, so its process id is also the group's, and
    // the negative id signals the whole group. It is read now because processId gives 0 once the
    // process has ended, and kill with 0 would hit this program's own group.
    const qint64 groupId = process.processId();
    if (!process.waitForFinished(int(timeLimit.count()))) {
        result.timedOut = true;
        ::kill(pid_t(-groupId), SIGKILL);
        process.kill();
        process.waitForFinished(-1);
        return result;
    }
    // Whatever the starter left behind goes with it.
    ::kill(pid_t(-groupId), SIGKILL);
    // A crash counts as −1, so the test for a non-zero code covers it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}

// Runs `work` on a thread of its own while this thread keeps its events going.
RunResult runOffThisThread(const std::function<RunResult()> &work)
{
    RunResult result;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QEventLoop loop;
    // The queued connection keeps a quit that comes before exec has begun; called directly, it
    // would be lost and the loop would never end.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    // Repaints and timers go on, but clicks and keys are held back until the loop ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker writes to result by reference, so it must have ended before result is read and
    // the locals go.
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
    // An absolute path is tested as it stands; a bare name such as the default is searched for in
    // PATH.
    const QFileInfo given(m_program);
    if (given.isAbsolute())
        return given.isFile() && given.isExecutable();
    return !QStandardPaths::findExecutable(m_program).isEmpty();
}

QString OfficeConverter::Convert(const QString &source, const QString &format, const QString &outputFolder) const
{
    if (!IsAvailable())
        throw QvError(message("Comm.OfficeNotInstalled", "没有找到LibreOffice，无法导入此文档。"));
    // A profile of its own keeps the run apart from a LibreOffice the user has open. The folder is
    // removed when Convert returns or throws.
    const QTemporaryDir profile(QDir::temp().filePath(QStringLiteral("qv-office-XXXXXX")));
    if (!profile.isValid())
        throw QvError(message("Comm.CreateDirFail", "创建目录失败！"));
    const RunResult result = runOffThisThread([&] {
        const QStringList arguments = {
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
            QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--nologo"),
            QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"), QStringLiteral("--nodefault"),
            QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outputFolder,
            QFileInfo(source).absoluteFilePath()};
        return runProcess(m_program, arguments, m_timeLimit);
    });
    if (!result.started)
        throw QvError(message("Comm.OfficeNotInstalled", "没有找到LibreOffice，无法导入此文档。"));
    // The seconds are rounded up, so a limit of 1500 ms is reported as 2.
    if (result.timedOut)
        throw QvError(message("Comm.OfficeTimeout", "LibreOffice在%d秒内没有完成转换。",
                              {qlonglong(std::chrono::ceil<std::chrono::seconds>(m_timeLimit).count())}));
    // Only the last suffix is replaced: "a.b.docx" with the format "pdf" is expected as "a.b.pdf".
    const QFileInfo output(QDir(outputFolder).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format));
    // An exit code of 0 is not taken as proof; the file must also exist and hold something.
    if (result.exitCode != 0 || !output.isFile() || output.size() == 0)
        throw QvError(message("Comm.OfficeConvertFail", "LibreOffice无法转换此文档。"));
    return output.absoluteFilePath();
}
