#include "OfficeConverter.h"

#include "CallMailbox.h"
#include "ImportSource.h"
#include "Mebibytes.h"
#include "MessageText.h"
#include "ProcessGroup.h"
#include "QvError.h"
#include "SafeFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

namespace {

// What LibreOffice said went wrong: its error lines, without the warnings
// it prints on every start.
QString converterErrors(const QByteArray &output)
{
    QStringList errors;
    for (const QString &line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("Warning:")))
            errors.append(line.trimmed());
    const QString text = errors.join(QLatin1Char(' '));
    return text.isEmpty() ? text : QStringLiteral("LibreOffice: ") + text.left(300);
}

// Headless, LibreOffice never records the version it last ran, so it takes
// every start for the first after an update and runs its graphics self-tests
// (seconds of work, most of a short conversion) each time. A profile that
// says it last ran a version later than any spares them.
const QByteArray LastVersionSetting = QByteArrayLiteral(
    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
    "<value>99.9</value></prop></item>\n");

void recordLastVersion(const QString &profileFolder)
{
    const QString settings = QDir(profileFolder).filePath(QStringLiteral("user/registrymodifications.xcu"));
    QByteArray content;
    if (QFileInfo::exists(settings)) {
        content = SafeFile::read(settings, 16 * MiB);
        if (content.contains("ooSetupLastVersion"))
            return;
    } else {
        content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                  "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n</oor:items>\n";
    }
    const qsizetype end = content.lastIndexOf("</oor:items>");
    if (end < 0 || !QDir().mkpath(QFileInfo(settings).absolutePath()))
        return; // not a profile we understand: LibreOffice only starts slower
    content.insert(end, LastVersionSetting);
    SafeFile::write(settings, content);
}

// The kept profile while this conversion has it, else a new one of its own:
// two LibreOffice processes on one profile hand their work to each other.
class Profile
{
public:
    explicit Profile(const QString &keptFolder) : m_lock(keptFolder + QStringLiteral(".lock"))
    {
        if (!keptFolder.isEmpty() && QDir().mkpath(keptFolder) && m_lock.tryLock(0)) {
            m_folder = keptFolder;
            prepare();
            return;
        }
        m_own.emplace(QDir::temp().filePath(QStringLiteral("qv-office-XXXXXX")));
        if (!m_own->isValid())
            throw MessageError("Comm.CreateDirFail", "创建目录失败！");
        m_folder = m_own->path();
        prepare();
    }

    QString argument() const
    {
        return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_folder).toString();
    }

private:
    // Before LibreOffice starts on it; a profile that cannot be changed
    // still converts.
    void prepare() const
    {
        try {
            recordLastVersion(m_folder);
        } catch (const QvError &) {
        }
    }

    QLockFile m_lock;
    std::optional<QTemporaryDir> m_own;
    QString m_folder;
};

// Runs `work` on a thread of its own while this thread keeps its events
// going: every event while `progress` shows, else no user input.
ProcessGroup::Outcome runOffThisThread(const std::function<ProcessGroup::Outcome()> &work,
                                       OfficeConverter::Progress *progress, const QString &source,
                                       ProcessGroup::Cancellation &cancellation)
{
    ProcessGroup::Outcome outcome;
    std::exception_ptr failure;
    QEventLoop loop;
    CallMailbox mailbox;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Whatever happens, the waiting thread hears of it and goes on.
        try {
            outcome = work();
        } catch (...) {
            failure = std::current_exception();
        }
        mailbox.Post([&loop] { loop.quit(); });
    }));
    thread->start();
    if (progress) {
        progress->Show(source, [&cancellation] { cancellation.cancel(); });
        loop.exec();
        progress->Hide();
    } else {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}

// The copy LibreOffice converts: the bytes judged, under a name of ours
// that keeps the source's kind.
QString writeCopy(const QByteArray &bytes, const QString &source, const QString &outputFolder)
{
    const QString copy =
        QDir(outputFolder).filePath(QStringLiteral("source.") + QFileInfo(source).suffix().toLower());
    SafeFile::write(copy, bytes);
    return copy;
}

} // namespace

QString OfficeConverter::DefaultProgram()
{
    return QStringLiteral("soffice");
}

QString OfficeConverter::DefaultProfileFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("quorvel/libreoffice-profile"));
}

OfficeConverter::OfficeConverter(QString program, std::chrono::milliseconds timeLimit, QString profileFolder)
    : m_program(std::move(program)), m_timeLimit(timeLimit), m_profileFolder(std::move(profileFolder))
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
                                 Progress *progress) const
{
    const QByteArray document = ImportSource::Read(source);
    ImportSource::CheckOfficeDocument(document, source);
    if (!IsAvailable())
        throw MessageError("Comm.OfficeNotInstalled", "没有找到LibreOffice，无法导入此文档。");
    const QString copy = writeCopy(document, source, outputFolder);
    const Profile profile(m_profileFolder);
    ProcessGroup::Cancellation cancellation;
    const QStringList arguments = {profile.argument(),
                                   QStringLiteral("--headless"),
                                   QStringLiteral("--invisible"),
                                   QStringLiteral("--nologo"),
                                   QStringLiteral("--norestore"),
                                   QStringLiteral("--nolockcheck"),
                                   QStringLiteral("--nodefault"),
                                   QStringLiteral("--convert-to"),
                                   format,
                                   QStringLiteral("--outdir"),
                                   outputFolder,
                                   copy};
    const ProcessGroup::Outcome result = runOffThisThread(
        [&] { return ProcessGroup::run(m_program, arguments, m_timeLimit, cancellation); }, progress, source,
        cancellation);
    if (result.cancelled)
        return QString();
    if (!result.started)
        throw MessageError("Comm.OfficeNotInstalled", "没有找到LibreOffice，无法导入此文档。");
    if (result.timedOut)
        throw MessageError("Comm.OfficeTimeout", "LibreOffice在%d秒内没有完成转换。",
                           {qlonglong(std::chrono::ceil<std::chrono::seconds>(m_timeLimit).count())});
    if (result.exitCode != 0)
        throw MessageError("Comm.OfficeConvertFail", "LibreOffice无法转换此文档。", {},
                           converterErrors(result.errorOutput));
    const QFileInfo output(QDir(outputFolder).filePath(QFileInfo(copy).completeBaseName() + QLatin1Char('.') + format));
    if (!output.isFile() || output.size() == 0)
        throw MessageError("Comm.OfficeNoOutput", "LibreOffice没有写出转换结果：文档已损坏或不是此类文档。", {},
                           converterErrors(result.errorOutput));
    return output.absoluteFilePath();
}
