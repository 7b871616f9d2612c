#pragma once

#include "RemovableDrives.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <QThread>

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
class TLedFactory;
class TMakeDataThread;
class TMonitorInfo;

// The files of one USB export, as the card reads them from the disk.
struct TUsbExportFiles
{
    QByteArray Scf;
    // The container with big-endian matrix words ("ALL.rcf") and with
    // little-endian ones ("ALL.rcx").
    QByteArray BigEndianRcf;
    QByteArray LittleEndianRcf;
    // Empty when no setting is pending for the export.
    QByteArray Dcf;
};

// The window that writes one display's card files to a removable FAT drive
// (or to the program's bin folder) for a card that is updated from a disk.
// The user may add the clock, brightness and timed on/off settings for the
// card to apply. The files are built on a worker thread; the window writes
// them, each flushed to the disk, and cannot be closed while the build runs.
class TDlgUsbForm : public QDialog
{
    Q_OBJECT

public:
    // How the build ended.
    enum TExportResult { erFilesMade = 0, erTooLarge = 1, erCancelled = 2, erFailed = 3 };
    using DriveLister = std::function<QList<RemovableDrive>()>;

    // `drives` lists the removable drives; by default the mounted FAT volumes
    // of removable devices.
    explicit TDlgUsbForm(QWidget *owner = nullptr, DriveLister drives = {});
    ~TDlgUsbForm() override;

    // Opens an export window for `display` on `owner` and runs it modally.
    static void Execute(QWidget *owner, TLedFactory &display);

    // The display to export (not owned): its size, unit boards and pending
    // settings are shown. Null does nothing.
    void SetDisplay(TLedFactory *display);
    bool IsIdle() const { return Idle != 0; }

    void LoadUsbDrives();
    // Whether the selected drive can take the files; warns when not.
    bool CheckFileSystem();
    // Puts the checked settings into the sign as pending for the export, then exports to the drive.
    void btnExportClick();
    // Exports to the bin folder with the pending settings as they are.
    void btnExportToLocalClick();
    // Closes the idle window; during a build, its files will not be written.
    void btnCancelClick();
    void StartExport(bool toUsb);
    // `reason` says why a build failed (erFailed).
    void ExportFinished(int result, bool toUsb, const TUsbExportFiles &files, const QString &reason = {});
    void WriteFiles(bool toUsb, const TUsbExportFiles &files);
    // Replaces the file only once it is completely on the disk; false, with
    // the failure shown, otherwise.
    bool WriteBufferFile(const QByteArray &bytes, const QString &path);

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
    void showPrompt(const QString &text, QWidget *picture);
    void setExportEnabled(bool enabled);
    void applyPendingSettings(TMonitorInfo &sign);
    QString selectedFolder() const;
    QString text(const char *key, const char *defaultText) const;

    DriveLister m_drives;
    std::uint8_t Idle = 1;
    std::uint8_t Shown = 0;
    std::unique_ptr<TMakeDataThread> Thread;
    std::uint8_t ToUsb = 1;
    std::uint8_t Cancelled = 0;
    TLedFactory *Display = nullptr;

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

// Builds the files of a USB export: the sign-parameter file, the container in
// both word orders and, when a setting is pending, the device-control file;
// then checks their size against the memory of the sign's card model. Its
// window owns it and reads the outcome once it has finished. A build is not
// interrupted: a cancelled export simply does not write what it built.
class TMakeDataThread : public QThread
{
    Q_OBJECT

public:
    // Takes a working copy of the display's sign; made on the GUI thread.
    TMakeDataThread(TLedFactory &display, bool toUsb);
    ~TMakeDataThread() override;

    bool ToUsb() const { return m_toUsb; }
    TDlgUsbForm::TExportResult Result() const { return m_result; }
    const TUsbExportFiles &Files() const { return m_files; }
    // Why the build failed (erFailed).
    const QString &ErrorText() const { return m_errorText; }
    // The programs whose dynamic background the card model cannot show and
    // the files leave out.
    const QStringList &LeftOutBackgrounds() const { return m_leftOutBackgrounds; }

protected:
    void run() override;

private:
    TDlgUsbForm::TExportResult MakeFiles();

    TLedFactory &m_display;
    std::unique_ptr<TMonitorInfo> m_sign;
    bool m_toUsb;
    TDlgUsbForm::TExportResult m_result = TDlgUsbForm::erFailed;
    TUsbExportFiles m_files;
    QString m_errorText;
    QStringList m_leftOutBackgrounds;
};
