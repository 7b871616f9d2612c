/*
 * Builds all card files of one sign in memory and then puts them on a disk as one set. Run takes
 * the steps in a fixed order: build, compare with the card's memory, look for a cancel, ask
 * whether the target is still there, write. The disk is thus left alone until the whole set exists
 * and fits. Both building and writing report through the same progress hook, told apart by the
 * stage.
 */
#include "UsbExport.h"

#include "BufferManager.h"
#include "DCFBinaryFile.h"
#include "IBuffer.h"
#include "MessageText.h"
#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uSystemConfigHandler.h"

namespace {

// A setting the sign keeps for the USB export to write.
constexpr std::uint8_t PendingForExport = 2;
// The sign file, the two containers and the settings. The fourth step is reported even when there
// are no settings to build, so the progress always reaches its end.
constexpr int BuildPieces = 4;

QByteArray flippedBytes(IBuffer &buffer)
{
    buffer.Flip();
    return BufferManager::BufferToBytes(buffer);
}

bool hasPendingSetting(const TMonitorInfo &sign)
{
    return sign.ClockState == PendingForExport || sign.BrightnessState == PendingForExport
        || sign.OnOffState == PendingForExport;
}

// 1 and 1024 bytes give 1, 1025 bytes give 2.
qint64 kibibytesRoundedUp(qint64 bytes)
{
    return (bytes + 1023) / 1024;
}

} // namespace

UsbExport::UsbExport(TLedFactory &display)
    : m_display(display), m_sign(MakeWorkingSign(display.MonitorInfo()))
{
    // The build writes nothing back: what it reads stays as the user left it.
}

// Defined here because the header only declares TMonitorInfo, and deleting m_sign needs the
// complete type.
UsbExport::~UsbExport() = default;

void UsbExport::progress(Stage stage, qint64 done, qint64 total) const
{
    if (m_progress)
        m_progress(stage, done, total);
}

UsbExportFiles UsbExport::Build()
{
    UsbExportFiles files;
    progress(Stage::Building, 0, BuildPieces);
    files.Scf = BufferManager::BufferToBytes(*MakeSignParameterBuffer(*m_sign));
    progress(Stage::Building, 1, BuildPieces);

    // One object, prepared for both word orders, yields both containers; UseSecondMembers picks
    // which members MakeBuffer takes, and must be set before each call.
    RCFBinaryFile content(m_display, BuildContext::BothWordOrders);
    // Before the first Build this list is empty, so LeftOutBackgrounds() has nothing to tell until
    // then.
    m_leftOutBackgrounds = content.LeftOutBackgrounds();
    content.UseSecondMembers = false;
    files.BigEndianRcf = flippedBytes(*content.MakeBuffer());
    progress(Stage::Building, 2, BuildPieces);
    content.UseSecondMembers = true;
    files.LittleEndianRcf = flippedBytes(*content.MakeBuffer());
    progress(Stage::Building, 3, BuildPieces);

    // Otherwise Dcf stays empty, which Write takes as the order to remove old settings files.
    if (hasPendingSetting(*m_sign)) {
        DCFBinaryFile settings(*m_sign);
        files.Dcf = flippedBytes(*settings.MakeBuffer());
    }
    progress(Stage::Building, BuildPieces, BuildPieces);
    return files;
}

bool UsbExport::FitsCard(const UsbExportFiles &files) const
{
    // A set of exactly the card's capacity still fits.
    return m_sign->GetCardModelInfo().capacityBytes() >= files.CardSize();
}

// The sign files are the anchors: a card takes no set without them.
FileSet::Report UsbExport::Write(const UsbExportFiles &files, const QByteArray &nativeFolder)
{
    FileSet set(nativeFolder);
    set.Put(QStringLiteral("ALL.scf"), files.Scf, FileSet::Role::Anchor);
    set.Put(QStringLiteral("ALL.scx"), files.Scf, FileSet::Role::Anchor);
    set.Put(QStringLiteral("ALL.rcf"), files.BigEndianRcf);
    set.Put(QStringLiteral("ALL.rcx"), files.LittleEndianRcf);
    for (const QString name : {QStringLiteral("ALL.dcf"), QStringLiteral("ALL.dcx")}) {
        // Leaving the names out of the set would not do: settings from an earlier export would
        // stay beside the new files.
        if (files.Dcf.isEmpty())
            set.Remove(name);
        else
            set.Put(name, files.Dcf);
    }
    FileSet::Observer observer;
    observer.progress = [this](qint64 done, qint64 total) { progress(Stage::Writing, done, total); };
    observer.cancelled = [this] { return IsCancelled(); };
    try {
        return set.Commit(observer);
    } catch (const FileSet::NoRoom &noRoom) {
        // The need is rounded up and the free space down, so the text shows a larger need even for
        // a shortage of one byte: 1025 needed and 1024 free read as 2 KB and 1 KB.
        throw MessageError("Comm.UsbExportNoRoom", "U盘空间不足：这些文件需要 %d KB，U盘上最多只有 %d KB 可用。",
                           {kibibytesRoundedUp(noRoom.needed()), noRoom.available() / 1024});
    } catch (const FileSet::UnknownJournal &unknown) {
        throw MessageError("Comm.UsbExportUnknownJournal",
                           "U盘上的导出记录“%s”不是本程序写的：它已原样保留，U盘上的文件都没有改动，也没有导出。"
                           "请查看U盘，确认这个文件无用后删除它，再导出一次。",
                           {unknown.journal()});
    }
}

UsbExport::Result UsbExport::Run(const QByteArray &nativeFolder, const TargetCheck &targetCheck)
{
    Result result;
    const UsbExportFiles files = Build();
    // Set before the early returns, so a result that is too large or cancelled names the left-out
    // backgrounds too.
    result.leftOutBackgrounds = m_leftOutBackgrounds;
    if (!FitsCard(files)) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    // Build doesn't look at the flag, so a cancel during it takes effect here. A set that is too
    // large is reported as such even if it was also cancelled.
    if (IsCancelled()) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    // An empty check counts as consent. It is asked last, to keep the time between the answer and
    // the first write short.
    if (targetCheck && !targetCheck()) {
        result.outcome = Outcome::TargetGone;
        return result;
    }
    const FileSet::Report report = Write(files, nativeFolder);
    result.earlier = report.earlier;
    result.oldSetRemovedFirst = report.oldSetRemovedFirst;
    // Commit can also come back without having committed, after a cancel during the write; the
    // settings then don't count as written.
    result.outcome = report.committed ? Outcome::Written : Outcome::Cancelled;
    result.wroteSettings = report.committed && !files.Dcf.isEmpty();
    return result;
}

QString UsbExport::EarlierExportText(FileSet::Earlier earlier)
{
    switch (earlier) {
    case FileSet::Earlier::None: break;
    case FileSet::Earlier::Undone:
        return MessageText("Comm.UsbExportEarlierUndone", "上次导入U盘被中断，已撤销，U盘上原有的文件保持不变。");
    case FileSet::Earlier::Completed:
        return MessageText("Comm.UsbExportEarlierCompleted", "上次导入U盘被中断，已把它的文件写完整。");
    case FileSet::Earlier::Cleared:
        return MessageText("Comm.UsbExportEarlierCleared", "上次导入U盘被中断，它留下的临时文件已删除。");
    }
    return {};
}

QString UsbExport::OldSetRemovedFirstText()
{
    return MessageText("Comm.UsbExportOldSetRemovedFirst",
                       "U盘空间不足以同时存放新旧文件，旧文件已先删除。");
}
