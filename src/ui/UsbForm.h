#pragma once

#include "RemovableDrives.h"
#include "UsbExport.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QSpinBox;
class QTimeEdit;
class QTimer;
class TLedFactory;
class TMakeDataThread;
class TMonitorInfo;

// The window that writes one display's card files to a removable drive (or
// to the program's bin folder) for a card that is updated from a disk. Every
// removable drive is listed; only a FAT one takes the files, and the window
// says so for another. The user may add the clock, brightness and timed
// on/off settings for the card to apply. The export (UsbExport: build, size
// check, the set written all or nothing) runs on a worker thread with its
// progress shown; the window cannot be closed meanwhile.
class TDlgUsbForm : public QDialog
{
    Q_OBJECT

public:
    using DriveLister = std::function<QList<RemovableDrive>()>;

    // `drives` lists the removable drives; by default the mounted volumes of
    // removable devices. It is asked again, on the export's thread, right
    // before the files are written.
    explicit TDlgUsbForm(QWidget *owner = nullptr, DriveLister drives = {});
    ~TDlgUsbForm() override;

    // Opens an export window for `display` on `owner` and runs it modally.
    static void Execute(QWidget *owner, TLedFactory &display);

    // The display to export (not owned): its size, unit boards and pending
    // settings are shown. Null does nothing.
    void SetDisplay(TLedFactory *display);
    bool IsIdle() const { return Idle != 0; }

    void LoadUsbDrives();
    // Whether the selected drive can take the files; warns when not, or when
    // there is no drive at all.
    bool CheckFileSystem();
    // Puts the checked settings into the sign as pending for the export, then exports to the drive.
    void btnExportClick();
    // Exports to the bin folder with the pending settings as they are.
    void btnExportToLocalClick();
    // Closes the idle window; during an export, stops it unless the old
    // files are being replaced already.
    void btnCancelClick();
    void StartExport(bool toUsb);
    // Shows how the export ended.
    void ExportFinished(const UsbExport::Result &result);

    void ShowFailure(const QString &text);
    // "Exporting failed", and on the next line why, when that is known.
    void ShowExportFailure(const QString &reason);
    void ShowSuccess(const QString &text);
    void ShowRunning();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void MakeDataFinished();
    void ShowProgress(UsbExport::Stage stage, int percent);
    UsbExport::TargetCheck targetCheck(bool toUsb) const;
    void showPrompt(const QString &text, QWidget *picture);
    void clearPrompt();
    // Runs the clock fields while "System time" is chosen.
    void followSystemTime();
    void showSystemTime();
    void setExportEnabled(bool enabled);
    void applyPendingSettings(TMonitorInfo &sign);
    // The drive selected in the list; none when there is none.
    const RemovableDrive *selectedDrive() const;
    QString text(const char *key, const char *defaultText, const QVariantList &args = {}) const;

    DriveLister m_drives;
    // As listed, with their folders' own bytes.
    QList<RemovableDrive> m_listedDrives;
    // The drive the export was asked for and the file system its folder was on then.
    RemovableDrive m_chosenDrive;
    quint64 m_chosenDeviceId = 0;
    class CallMailbox *m_mailbox;
    std::uint8_t Idle = 1;
    std::uint8_t Shown = 0;
    std::unique_ptr<TMakeDataThread> Thread;
    std::uint8_t ToUsb = 1;
    std::uint8_t Cancelled = 0;
    TLedFactory *Display = nullptr;
    QTimer *m_clockTicker;
    bool m_showingSystemTime = false;

    QLabel *LabelSelectUsb;
    QComboBox *cmbUsbDrivers;
    QLabel *LabelMonitorSize;
    QLabel *txtMonitorSize;
    QLabel *LabelMonitorBoardType;
    QLabel *txtMonitorBoardType;
    QCheckBox *chkCheckTime;
    QRadioButton *optManulTiming;
    QDateEdit *dtDate;
    QTimeEdit *dtTime;
    QRadioButton *optAutoTiming;
    QCheckBox *chkAlertLight;
    QRadioButton *optManualLight;
    QSpinBox *edtLight;
    QRadioButton *optAutoLight;
    QCheckBox *chkTimeOnOff;
    QLabel *LabelOn;
    QTimeEdit *tmOn;
    QLabel *LabelOff;
    QTimeEdit *tmOff;
    QProgressBar *ImageProgress;
    QLabel *ImageFail;
    QLabel *ImageSuccess;
    QLabel *LabelPrompt;
    QPushButton *btnLoadUsbDrivers;
    QPushButton *btnExport;
    QPushButton *btnCancel;
    QPushButton *btnExportToLocal;
};

// Runs one export on its own thread. Its window owns it and reads the outcome
// once it has finished.
class TMakeDataThread : public QThread
{
    Q_OBJECT

public:
    // Made on the GUI thread: the export takes a working copy of the sign.
    // `ended` is called last on the thread, however the export ended: not
    // QThread::finished, which would reach the window through Qt's queue
    // from inside Qt, where the thread sanitizer cannot follow the order.
    TMakeDataThread(TLedFactory &display, bool toUsb, QByteArray folder, UsbExport::TargetCheck targetCheck,
                    std::function<void()> ended);
    ~TMakeDataThread() override;

    UsbExport &Export() { return m_export; }
    // From any thread.
    void Cancel() { m_export.Cancel(); }
    bool ToUsb() const { return m_toUsb; }
    const UsbExport::Result &Result() const { return m_result; }
    bool Failed() const { return m_failed; }
    // Why the export failed.
    const QString &ErrorText() const { return m_errorText; }

protected:
    void run() override;

private:
    UsbExport m_export;
    bool m_toUsb;
    QByteArray m_folder;
    UsbExport::TargetCheck m_targetCheck;
    UsbExport::Result m_result;
    bool m_failed = false;
    QString m_errorText;
    std::function<void()> m_ended;
};
