#pragma once

#include "FileSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TLedFactory;
class TMonitorInfo;

// The files of one USB export, as the card reads them from the disk.
struct UsbExportFiles
{
    QByteArray Scf;
    // The container with big-endian matrix words ("ALL.rcf") and with
    // little-endian ones ("ALL.rcx").
    QByteArray BigEndianRcf;
    QByteArray LittleEndianRcf;
    // Empty when no setting is pending for the export.
    QByteArray Dcf;

    // What the card keeps of them: the sign file, one container and the settings.
    std::int64_t CardSize() const { return Scf.size() + BigEndianRcf.size() + Dcf.size(); }
};

// Writes one display's card files to a folder (the root of a USB disk) for a
// card that is updated from a disk: "ALL.scf"/"ALL.scx" (sign parameters),
// "ALL.rcf"/"ALL.rcx" (the container in both word orders) and, when a clock,
// brightness or timed on/off setting is pending, "ALL.dcf"/"ALL.dcx" (else
// old ones go). The set is checked against the memory of the sign's card
// model and replaced all together (see FileSet): a cut leaves the old set,
// the new set or no set the card takes, and the next export to the folder
// finishes or undoes it. The editor's export window and the command line
// both write through this class, so both write the same bytes.
//
// Made on the thread that owns the display; Run (or Build and Write) then
// runs on any one thread while the display is not changed.
class UsbExport
{
public:
    enum class Outcome {
        Written,
        // Larger than the card model's memory: nothing written.
        TooLarge,
        // Cancelled before the old set was touched: nothing changed.
        Cancelled,
        // The folder was no longer the one chosen (a stick taken out): nothing written.
        TargetGone
    };
    enum class Stage { Building, Writing };

    struct Result
    {
        Outcome outcome = Outcome::Cancelled;
        // What the export found of an earlier one to the folder that was cut short.
        FileSet::Earlier earlier = FileSet::Earlier::None;
        // The folder had no room for the old and the new set together.
        bool oldSetRemovedFirst = false;
        // The settings file was written (the pending settings went out).
        bool wroteSettings = false;
        // Programs whose dynamic background the card model cannot show and the files leave out.
        QStringList leftOutBackgrounds;
    };

    // Where the export stands: while building, pieces of the set made of
    // all; while writing, bytes written of all. On the thread of Run.
    using ProgressHook = std::function<void(Stage stage, qint64 done, qint64 total)>;
    // True while the folder is still where the user wants the files; asked
    // right before anything is written. On the thread of Run.
    using TargetCheck = std::function<bool()>;

    // Takes a working copy of the display's sign (with its pending settings).
    explicit UsbExport(TLedFactory &display);
    ~UsbExport();
    UsbExport(const UsbExport &) = delete;
    UsbExport &operator=(const UsbExport &) = delete;

    void SetProgressHook(ProgressHook hook) { m_progress = std::move(hook); }
    // From any thread; sticky. A build is finished before it is looked at;
    // the write stops and is undone unless the old set is being replaced
    // already, which is then finished.
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }

    // The whole export to `nativeFolder` (the folder's name as the system
    // knows it). Raises QvError with a text for the user when the build or
    // the write fails; the folder then holds its old set. A journal in the
    // folder that no export of ours wrote refuses, with a text naming it, the
    // export before anything on the disk is touched: it may name anything,
    // and the files it speaks of, or the journal itself, may be what the
    // user needs; the user looks at the disk and decides.
    Result Run(const QByteArray &nativeFolder, const TargetCheck &targetCheck = {});

    // Its parts, for a caller that needs the files themselves.
    UsbExportFiles Build();
    bool FitsCard(const UsbExportFiles &files) const;
    FileSet::Report Write(const UsbExportFiles &files, const QByteArray &nativeFolder);
    const QStringList &LeftOutBackgrounds() const { return m_leftOutBackgrounds; }

    // What the user reads about an earlier export found cut short; empty for none.
    static QString EarlierExportText(FileSet::Earlier earlier);
    // That the old set went before the new one was written, for lack of room.
    static QString OldSetRemovedFirstText();

private:
    void progress(Stage stage, qint64 done, qint64 total) const;

    TLedFactory &m_display;
    std::unique_ptr<TMonitorInfo> m_sign;
    std::atomic<bool> m_cancelled{false};
    ProgressHook m_progress;
    QStringList m_leftOutBackgrounds;
};
