#include "UsbForm.h"

#include "BufferManager.h"
#include "DCFBinaryFile.h"
#include "DayCount.h"
#include "IBuffer.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "QvError.h"
#include "RCFBinaryFile.h"
#include "uCommonFunctions.h"
#include "uDialogSend.h"
#include "uLedFactory.h"
#include "uLogHandler.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "uSystemConfigHandler.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A setting the sign keeps for the USB export to write.
constexpr std::uint8_t PendingForExport = 2;
constexpr std::uint8_t NotPending = 0;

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

// The folder's entries (new and replaced files) reach the disk: a drive
// pulled out right after the success message still holds every file. A file
// system that cannot sync a folder says so with EINVAL and needs nothing more.
bool syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    ::close(descriptor);
    return synced;
}

QGroupBox *settingsGroup(QWidget *parent, int top)
{
    auto *group = new QGroupBox(parent);
    group->setGeometry(135, top, 370, 38);
    return group;
}

template <typename Control>
Control *place(QWidget *parent, const char *name, int left, int top, int width = -1)
{
    auto *control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->move(left, top);
    if (width > 0)
        control->resize(width, control->sizeHint().height());
    return control;
}

template <typename Control>
Control *placeWithText(QWidget *parent, const char *name, int left, int top, const char *text)
{
    auto *control = place<Control>(parent, name, left, top);
    control->setText(QString::fromUtf8(text));
    control->adjustSize();
    return control;
}

QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap kind)
{
    auto *label = place<QLabel>(parent, name, 32, 292);
    label->setPixmap(parent->style()->standardPixmap(kind));
    label->resize(48, 48);
    return label;
}

} // namespace

// --- TDlgUsbForm ---

TDlgUsbForm::TDlgUsbForm(QWidget *owner, DriveLister drives)
    : QDialog(owner), m_drives(drives ? std::move(drives) : [] { return RemovableDrives().List(); })
{
    setObjectName(QStringLiteral("DlgUsbForm"));
    setWindowTitle(QStringLiteral("导入U盘"));
    setFixedSize(525, 368);

    LabelSelectUsb = placeWithText<QLabel>(this, "LabelSelectUsb", 32, 24, "选择USB驱动器");
    cmbUsbDrivers = place<QComboBox>(this, "cmbUsbDrivers", 32, 48, 465);
    LabelMonitorSize = placeWithText<QLabel>(this, "LabelMonitorSize", 32, 96, "屏体尺寸：");
    txtMonitorSize = place<QLabel>(this, "txtMonitorSize", 152, 96, 340);
    LabelMonitorBoardType = placeWithText<QLabel>(this, "LabelMonitorBoardType", 32, 128, "单元板类型：");
    txtMonitorBoardType = place<QLabel>(this, "txtMonitorBoardType", 152, 128, 340);

    chkCheckTime = placeWithText<QCheckBox>(this, "chkCheckTime", 32, 167, "校时：");
    QGroupBox *timing = settingsGroup(this, 154);
    optManulTiming = placeWithText<QRadioButton>(timing, "optManulTiming", 8, 12, "手动");
    dtDate = place<QDateEdit>(timing, "dtDate", 70, 8, 100);
    dtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtDate->setDate(QDate::currentDate());
    dtTime = place<QTimeEdit>(timing, "dtTime", 175, 8, 80);
    dtTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    dtTime->setTime(QTime::currentTime());
    optAutoTiming = placeWithText<QRadioButton>(timing, "optAutoTiming", 270, 12, "系统时间");
    optAutoTiming->setChecked(true);

    chkAlertLight = placeWithText<QCheckBox>(this, "chkAlertLight", 32, 209, "亮度调节：");
    QGroupBox *light = settingsGroup(this, 198);
    optManualLight = placeWithText<QRadioButton>(light, "optManualLight", 8, 12, "手动");
    optManualLight->setChecked(true);
    edtLight = place<QSpinBox>(light, "edtLight", 70, 8, 60);
    edtLight->setRange(0, 15);
    edtLight->setSingleStep(1);
    edtLight->setValue(15);
    optAutoLight = placeWithText<QRadioButton>(light, "optAutoLight", 150, 12, "自动");

    chkTimeOnOff = placeWithText<QCheckBox>(this, "chkTimeOnOff", 32, 253, "定时开关屏：");
    QGroupBox *onOff = settingsGroup(this, 242);
    LabelOn = placeWithText<QLabel>(onOff, "LabelOn", 8, 12, "开机时间");
    tmOn = place<QTimeEdit>(onOff, "tmOn", 70, 8, 90);
    tmOn->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    LabelOff = placeWithText<QLabel>(onOff, "LabelOff", 180, 12, "关机时间");
    tmOff = place<QTimeEdit>(onOff, "tmOff", 245, 8, 90);
    tmOff->setDisplayFormat(QStringLiteral("hh:mm:ss"));

    ImageProgress = place<QProgressBar>(this, "ImageProgress", 32, 300, 56);
    ImageProgress->setRange(0, 0); // moves on its own while the files are built
    ImageProgress->setTextVisible(false);
    ImageFail = picture(this, "ImageFail", QStyle::SP_MessageBoxCritical);
    ImageSuccess = picture(this, "ImageSuccess", QStyle::SP_DialogApplyButton);
    LabelPrompt = place<QLabel>(this, "LabelPrompt", 97, 315, 140);

    btnLoadUsbDrivers = placeWithText<QPushButton>(this, "btnLoadUsbDrivers", 241, 310, "检测设备");
    btnExport = placeWithText<QPushButton>(this, "btnExport", 322, 310, "导入U盘");
    btnCancel = placeWithText<QPushButton>(this, "btnCancel", 403, 310, "取消");
    btnExportToLocal = placeWithText<QPushButton>(this, "btnExportToLocal", 322, 327, "导入本地");
    btnExportToLocal->hide();
    connect(btnLoadUsbDrivers, &QPushButton::clicked, this, &TDlgUsbForm::LoadUsbDrives);
    connect(btnExport, &QPushButton::clicked, this, &TDlgUsbForm::btnExportClick);
    connect(btnExportToLocal, &QPushButton::clicked, this, &TDlgUsbForm::btnExportToLocalClick);
    connect(btnCancel, &QPushButton::clicked, this, &TDlgUsbForm::btnCancelClick);

    TLanguageTranslator().TranslateForm(this);
    Shown = 0;
    txtMonitorSize->clear();
    txtMonitorBoardType->clear();
    LabelPrompt->clear();
}

TDlgUsbForm::~TDlgUsbForm()
{
    // Only when the owner goes away during a build: its files are not written.
    if (Thread)
        Thread->wait();
}

void TDlgUsbForm::Execute(QWidget *owner, TLedFactory &display)
{
    TDlgUsbForm dialog(owner);
    dialog.SetDisplay(&display);
    dialog.exec();
}

QString TDlgUsbForm::text(const char *key, const char *defaultText) const
{
    return TLanguageHandler::Instance().GetClassText(QString::fromLatin1(metaObject()->className()),
                                                     QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

void TDlgUsbForm::SetDisplay(TLedFactory *display)
{
    if (!display)
        return;
    Display = display;
    const TMonitorInfo &sign = display->MonitorInfo();
    const TLanguageHandler &texts = TLanguageHandler::Instance();
    const QString section = QString::fromLatin1(metaObject()->className());
    txtMonitorSize->setText(texts.FormatClassText(section, QStringLiteral("Messages.MonitorSize"),
                                                  {sign.Width, sign.Height}, QStringLiteral("屏宽 %d 点 屏高 %d 点")));
    const QString scanSet = TSystemConfigHandler::Instance().GetScanSetCaption(sign.ScanSetInfo());
    txtMonitorBoardType->setText(texts.FormatClassText(section, QStringLiteral("Messages.MonitorBoardType"),
                                                       {scanSet, sign.GetColorModeName()}, QStringLiteral("%s，%s")));
    chkCheckTime->setChecked(sign.ClockState == PendingForExport);
    chkAlertLight->setChecked(sign.BrightnessState == PendingForExport);
    chkTimeOnOff->setChecked(sign.OnOffState == PendingForExport);
}

void TDlgUsbForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ImageProgress->hide();
    ImageFail->hide();
    ImageSuccess->hide();
    LabelPrompt->hide();
    LoadUsbDrives();
    Idle = 1;
    Shown = 1;
}

void TDlgUsbForm::closeEvent(QCloseEvent *event)
{
    if (!Idle) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TDlgUsbForm::reject()
{
    if (Idle)
        QDialog::reject();
}

void TDlgUsbForm::LoadUsbDrives()
{
    cmbUsbDrivers->clear();
    for (const RemovableDrive &drive : m_drives())
        cmbUsbDrivers->addItem(drive.Label, drive.MountPoint);
    if (cmbUsbDrivers->count() == 0)
        ShowFailure(text("Messages.NoUsb", "未找到U盘，请插入U盘！"));
    else
        cmbUsbDrivers->setCurrentIndex(0);
}

QString TDlgUsbForm::selectedFolder() const
{
    return cmbUsbDrivers->currentData().toString();
}

bool TDlgUsbForm::CheckFileSystem()
{
    // The drive as the system sees it now: it may have gone since it was listed.
    const QString folder = selectedFolder();
    const QList<RemovableDrive> drives = m_drives();
    const auto drive = std::find_if(drives.begin(), drives.end(), [&](const RemovableDrive &d) {
        return !folder.isEmpty() && d.MountPoint == folder;
    });
    if (drive == drives.end()) {
        ShowWarningBox(this, text("Messages.ReadUsbFileSystemFail", "无法识别U盘的文件系统！"), windowTitle());
        return false;
    }
    if (!RemovableDrives::IsFatFileSystem(drive->FileSystem)) {
        ShowWarningBox(this, text("Messages.InvalidUsbFileSystemFail", "只能使用FAT或FAT32格式化的U盘！"),
                       windowTitle());
        return false;
    }
    return true;
}

void TDlgUsbForm::btnExportClick()
{
    if (!Display || !Idle || !CheckFileSystem())
        return;
    applyPendingSettings(Display->MonitorInfo());
    ToUsb = 1;
    StartExport(true);
}

void TDlgUsbForm::applyPendingSettings(TMonitorInfo &sign)
{
    TDisplayInfo &display = sign.DisplayInfo();
    if (chkCheckTime->isChecked()) {
        sign.ClockState = PendingForExport;
        const QDateTime clock =
            optManulTiming->isChecked()
                ? ParseDateTime(dtDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                                + dtTime->time().toString(QStringLiteral("hh:mm:ss")))
                : ModelClock::Now();
        display.SetCardDateTime(DayCount::fromDateTime(clock));
    } else {
        sign.ClockState = NotPending;
    }
    if (chkAlertLight->isChecked()) {
        display.SetAutoBrightness(optAutoLight->isChecked() ? 1 : 0);
        sign.BrightnessState = PendingForExport;
        display.SetBrightness(edtLight->value());
    } else {
        sign.BrightnessState = NotPending;
    }
    if (chkTimeOnOff->isChecked()) {
        display.SetTimedOnEnabled(1);
        display.SetTimedOffEnabled(1);
        display.SetOffTime(DayCount::fromDateTime(DayCount::epoch(), tmOff->time()));
        display.SetOnTime(DayCount::fromDateTime(DayCount::epoch(), tmOn->time()));
        sign.OnOffState = PendingForExport;
    } else {
        sign.OnOffState = NotPending;
    }
}

void TDlgUsbForm::btnExportToLocalClick()
{
    if (!Display || !Idle)
        return;
    ToUsb = 0;
    StartExport(false);
}

void TDlgUsbForm::StartExport(bool toUsb)
{
    if (!Display || !Idle || (toUsb && cmbUsbDrivers->count() == 0))
        return;
    QString overlap;
    if (!Display->CheckRegionOverlap(overlap)) {
        ShowFailure(overlap);
        return;
    }
    TDisplayInfo &display = Display->MonitorInfo().DisplayInfo();
    if (chkCheckTime->isChecked() && display.CardDateTime() == 0)
        display.SetCardDateTime(DayCount::fromDateTime(ModelClock::Now()));

    ShowRunning();
    Cancelled = 0;
    Idle = 0;
    setExportEnabled(false);
    Thread = std::make_unique<TMakeDataThread>(*Display, toUsb);
    connect(Thread.get(), &QThread::finished, this, &TDlgUsbForm::MakeDataFinished);
    Thread->start();
}

void TDlgUsbForm::setExportEnabled(bool enabled)
{
    for (QWidget *control : {static_cast<QWidget *>(btnExport), static_cast<QWidget *>(btnExportToLocal),
                             static_cast<QWidget *>(btnLoadUsbDrivers), static_cast<QWidget *>(cmbUsbDrivers)})
        control->setEnabled(enabled);
}

void TDlgUsbForm::btnCancelClick()
{
    if (Idle)
        close();
    else
        Cancelled = 1;
}

// The build has ended, however: its files are written and freed, and the
// window is usable again.
void TDlgUsbForm::MakeDataFinished()
{
    const std::unique_ptr<TMakeDataThread> thread = std::move(Thread);
    thread->wait();
    TExportResult result = thread->Result();
    if (result == erFailed)
        TLogHandler::Log(QStringLiteral("USB export failed: ") + thread->ErrorText());
    // A cancel pressed before the files are written stops them, however far the build had come.
    if (result == erFilesMade && Cancelled)
        result = erCancelled;
    ExportFinished(result, thread->ToUsb(), thread->Files());
}

void TDlgUsbForm::ExportFinished(int result, bool toUsb, const TUsbExportFiles &files)
{
    switch (result) {
    case erFilesMade: WriteFiles(toUsb, files); break;
    case erTooLarge:
        ShowFailure(text("Messages.OutOfStorageCapacity", "导入U盘失败，生成的内容大小超出卡得剩余容量。"));
        break;
    case erCancelled: ShowFailure(text("Messages.CancelExportToUsb", "取消导入U盘。")); break;
    default: ShowFailure(text("Messages.ExportToUsbFail", "导入U盘失败。")); break;
    }
    setExportEnabled(true);
    Idle = 1;
}

void TDlgUsbForm::WriteFiles(bool toUsb, const TUsbExportFiles &files)
{
    const QDir folder(toUsb ? selectedFolder() : TSystemConfigHandler::Instance().GetBinFolder());
    const std::pair<const QByteArray *, const char *> contentFiles[] = {
        {&files.Scf, "ALL.scf"}, {&files.Scf, "ALL.scx"}, {&files.BigEndianRcf, "ALL.rcf"},
        {&files.LittleEndianRcf, "ALL.rcx"}};
    for (const auto &[bytes, name] : contentFiles) {
        if (!WriteBufferFile(*bytes, folder.filePath(QString::fromLatin1(name))))
            return;
    }
    // Settings of an earlier export must not be applied again by the card.
    for (const char *name : {"ALL.dcf", "ALL.dcx"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (QFile::exists(path) && !QFile::remove(path)) {
            ShowFailure(text("Messages.ExportToUsbFail", "导入U盘失败。"));
            return;
        }
    }
    if (!files.Dcf.isEmpty()) {
        for (const char *name : {"ALL.dcf", "ALL.dcx"}) {
            if (!WriteBufferFile(files.Dcf, folder.filePath(QString::fromLatin1(name))))
                return;
        }
        chkCheckTime->setChecked(false);
        chkAlertLight->setChecked(false);
        chkTimeOnOff->setChecked(false);
    }
    if (!syncFolder(folder.path())) {
        ShowFailure(text("Messages.ExportToUsbFail", "导入U盘失败。"));
        return;
    }
    ShowSuccess(text("Messages.ExportToUsbSuccess", "文件已成功导入到U盘。"));
}

bool TDlgUsbForm::WriteBufferFile(const QByteArray &bytes, const QString &path)
{
    if (!QFileInfo(path).absoluteDir().exists()) {
        ShowFailure(text("Messages.UsbNotFound", "未找到U盘，请插入U盘。"));
        return false;
    }
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && ::fsync(file.handle()) == 0 && file.commit();
    if (!written) {
        file.cancelWriting();
        ShowFailure(text("Messages.ExportToUsbFail", "导入U盘失败。"));
    }
    return written;
}

void TDlgUsbForm::showPrompt(const QString &prompt, QWidget *shownPicture)
{
    LabelPrompt->setText(prompt);
    LabelPrompt->adjustSize();
    LabelPrompt->show();
    for (QWidget *picture : {static_cast<QWidget *>(ImageProgress), static_cast<QWidget *>(ImageFail),
                             static_cast<QWidget *>(ImageSuccess)})
        picture->setVisible(picture == shownPicture);
}

void TDlgUsbForm::ShowFailure(const QString &prompt)
{
    showPrompt(prompt, ImageFail);
}

void TDlgUsbForm::ShowSuccess(const QString &prompt)
{
    showPrompt(prompt, ImageSuccess);
}

void TDlgUsbForm::ShowRunning()
{
    showPrompt(text("Messages.ExportToUsbRunning", "正在生成，请稍后..."), ImageProgress);
}

// --- TMakeDataThread ---

TMakeDataThread::TMakeDataThread(TLedFactory &display, bool toUsb)
    : m_display(display), m_sign(MakeWorkingSign(display.MonitorInfo())), m_toUsb(toUsb)
{
}

TMakeDataThread::~TMakeDataThread()
{
    wait();
}

void TMakeDataThread::run()
{
    try {
        m_result = MakeFiles();
    } catch (const QvError &error) {
        m_errorText = error.message();
    } catch (const std::exception &error) {
        m_errorText = QString::fromLocal8Bit(error.what());
    } catch (...) {
        m_errorText = QStringLiteral("unknown error");
    }
}

TDlgUsbForm::TExportResult TMakeDataThread::MakeFiles()
{
    m_files.Scf = BufferManager::BufferToBytes(*MakeSignParameterBuffer(*m_sign));
    std::int64_t total = m_files.Scf.size();

    RCFBinaryFile content(m_display, BuildContext::BothWordOrders);
    content.UseSecondMembers = false;
    m_files.BigEndianRcf = flippedBytes(*content.MakeBuffer());
    content.UseSecondMembers = true;
    m_files.LittleEndianRcf = flippedBytes(*content.MakeBuffer());
    total += m_files.BigEndianRcf.size();

    if (hasPendingSetting(*m_sign)) {
        DCFBinaryFile settings(*m_sign);
        m_files.Dcf = flippedBytes(*settings.MakeBuffer());
        total += m_files.Dcf.size();
    }

    return m_sign->GetCardModelInfo().capacityBytes() < total ? TDlgUsbForm::erTooLarge : TDlgUsbForm::erFilesMade;
}
