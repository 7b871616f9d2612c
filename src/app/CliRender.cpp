#include "CliRender.h"

#include "CliCheck.h"

#include "CliCommands.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "FileSet.h"
#include "MessageText.h"
#include "QvError.h"
#include "RegionPages.h"
#include "UsbExport.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// The names render gives its pictures: the whole sign of a program, and a
// page of one of its regions.
const QRegularExpression PictureName(QStringLiteral("^p\\d+(_r\\d+_page\\d+)?\\.png$"));

QString signPictureName(int program)
{
    return QStringLiteral("p%1.png").arg(program + 1);
}

QString pagePictureName(const RegionPictures &region, int page)
{
    return QStringLiteral("p%1_r%2_page%3.png").arg(region.Program + 1).arg(region.Region + 1).arg(page + 1);
}

QByteArray pngOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw QvError(QStringLiteral("cannot encode a PNG picture"));
    return bytes;
}

// Why the pictures cannot go to `folder`; empty when they can.
QString folderRefusal(const QString &folder)
{
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (!info.exists())
        return MessageText("Comm.CliNoFolder", "文件夹“%s”不存在。", {shown});
    if (!info.isDir())
        return MessageText("Comm.CliRenderNotFolder", "“%s”不是文件夹。", {shown});
    if (!info.isWritable())
        return MessageText("Comm.CliRenderFolderNotWritable", "无法写入文件夹“%s”。", {shown});
    return {};
}

// The pictures of every program, put into the folder all together: an
// earlier render's pictures that this one does not make go, so the folder
// shows one render, never a mix.
void putPictures(FileSet &set, const QString &folder, const QList<ProgramPictures> &programs)
{
    QStringList written;
    for (const ProgramPictures &program : programs) {
        for (const RegionPictures &region : program.Regions) {
            for (int page = 0; page < region.Pages.size(); ++page) {
                written << pagePictureName(region, page);
                set.Put(written.last(), pngOf(region.Pages[page]));
            }
        }
        written << signPictureName(program.Program);
        set.Put(written.last(), pngOf(program.Sign));
    }
    for (const QString &old : QDir(folder).entryList(QDir::Files)) {
        if (PictureName.match(old).hasMatch() && !written.contains(old))
            set.Remove(old);
    }
}

} // namespace

int RunRender(const CliOptions &options, CliSession &session, QTextStream &err)
{
    session.LoadProject(options.project);
    TLedFactory &display = session.Display(options.display);
    const QString folder = QDir(options.exportFolder).absolutePath();
    if (const QString refusal = folderRefusal(folder); !refusal.isEmpty()) {
        err << refusal << Qt::endl;
        return CliExit::Failed;
    }
    if (!CliCheck::Tell(CliCheck::Verdict(display, session.DisplayNumber(display)), err))
        return CliExit::Failed;
    UsbExport usbExport(display);
    const UsbExportFiles files = usbExport.Build();
    const TMonitorInfo &sign = display.MonitorInfo();
    // The container with little-endian words ("ALL.rcx") is read as written.
    const QList<ProgramPictures> programs =
        RegionPages::read(files.LittleEndianRcf, CardPictureFormat::of(sign, false), QSize(sign.Width, sign.Height),
                          ModelClock::Now());
    try {
        FileSet set(folder);
        putPictures(set, folder, programs);
        set.Commit();
    } catch (const QvError &error) {
        err << MessageText("Comm.CliRenderNotWritten", "图片没有写入：%s", {error.message()}) << Qt::endl;
        return CliExit::Failed;
    }
    err << MessageText("Comm.CliRendered", "显示屏“%s”的图片已写入文件夹“%s”。",
                       {sign.Name(), QDir::toNativeSeparators(folder)})
        << Qt::endl;
    return CliExit::Success;
}
