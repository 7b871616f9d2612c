#include "UsbForm.h"

#include "BufferManager.h"
#include "DCFBinaryFile.h"
#include "DayCount.h"
#include "FileSet.h"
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
#include "MessageText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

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

template <typename Control>
Control *named(QWidget *parent, const char *name)
{
    auto *control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

template <typename Control>
Control *withText(QWidget *parent, const char *name, const char *text)
{
    auto *control = named<Control>(parent, name);
    control->setText(QString::fromUtf8(text));
    return control;
}

// The box of a row of settings behind its check box (each box holds its own
// choice of radio buttons).
QGroupBox *settingsGroup(QWidget *parent)
{
    auto *group = new QGroupBox(parent);
    group->setMinimumWidth(370);
    return group;
}

// The box's controls side by side, each at its own width.
void layOutRow(QGroupBox *group, std::initializer_list<QWidget *> controls)
{
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(8, 4, 8, 4);
    for (QWidget *control : controls)
        row->addWidget(control);
    row->addStretch(1);
}

QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap kind)
{
    auto *label = named<QLabel>(parent, name);
    label->setPixmap(parent->style()->standardPixmap(kind));
    return label;
}

QTimeEdit *timePicker(QWidget *parent, const char *name)
{
    auto *picker = named<QTimeEdit>(parent, name);
    picker->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    return picker;
}

} // namespace

// --- TDlgUsbForm ---

TDlgUsbForm::TDlgUsbForm(QWidget *owner, DriveLister drives)
    : QDialog(owner), m_drives(drives ? std::move(drives) : [] { return RemovableDrives().List(); })
{
    setObjectName(QStringLiteral("DlgUsbForm"));
    setWindowTitle(QStringLiteral("导入U盘"));

    LabelSelectUsb = withText<QLabel>(this, "LabelSelectUsb", "选择USB驱动器");
    cmbUsbDrivers = named<QComboBox>(this, "cmbUsbDrivers");
    cmbUsbDrivers->setMinimumWidth(465);
    LabelMonitorSize = withText<QLabel>(this, "LabelMonitorSize", "屏体尺寸：");
    txtMonitorSize = named<QLabel>(this, "txtMonitorSize");
    LabelMonitorBoardType = withText<QLabel>(this, "LabelMonitorBoardType", "单元板类型：");
    txtMonitorBoardType = named<QLabel>(this, "txtMonitorBoardType");

    chkCheckTime = withText<QCheckBox>(this, "chkCheckTime", "校时：");
    QGroupBox *timing = settingsGroup(this);
    optManulTiming = withText<QRadioButton>(timing, "optManulTiming", "手动");
    dtDate = named<QDateEdit>(timing, "dtDate");
    dtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtDate->setDate(QDate::currentDate());
    dtTime = timePicker(timing, "dtTime");
    dtTime->setTime(QTime::currentTime());
    optAutoTiming = withText<QRadioButton>(timing, "optAutoTiming", "系统时间");
    optAutoTiming->setChecked(true);
    layOutRow(timing, {optManulTiming, dtDate, dtTime, optAutoTiming});

    chkAlertLight = withText<QCheckBox>(this, "chkAlertLight", "亮度调节：");
    QGroupBox *light = settingsGroup(this);
    optManualLight = withText<QRadioButton>(light, "optManualLight", "手动");
    optManualLight->setChecked(true);
    edtLight = named<QSpinBox>(light, "edtLight");
    edtLight->setRange(0, 15);
    edtLight->setSingleStep(1);
    edtLight->setValue(15);
    optAutoLight = withText<QRadioButton>(light, "optAutoLight", "自动");
    layOutRow(light, {optManualLight, edtLight, optAutoLight});

    chkTimeOnOff = withText<QCheckBox>(this, "chkTimeOnOff", "定时开关屏：");
    QGroupBox *onOff = settingsGroup(this);
    LabelOn = withText<QLabel>(onOff, "LabelOn", "开机时间");
    tmOn = timePicker(onOff, "tmOn");
    LabelOff = withText<QLabel>(onOff, "LabelOff", "关机时间");
    tmOff = timePicker(onOff, "tmOff");
    layOutRow(onOff, {LabelOn, tmOn, LabelOff, tmOff});

    // One place for the picture, whichever is shown, so the prompt stays put.
    auto *pictures = new QWidget(this);
    pictures->setFixedSize(56, 48);
    ImageProgress = named<QProgressBar>(pictures, "ImageProgress");
    ImageProgress->setRange(0, 0); // moves on its own while the files are built
    ImageProgress->setTextVisible(false);
    ImageFail = picture(pictures, "ImageFail", QStyle::SP_MessageBoxCritical);
    ImageSuccess = picture(pictures, "ImageSuccess", QStyle::SP_DialogApplyButton);
    auto *pictureLayout = new QHBoxLayout(pictures);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *shown : {static_cast<QWidget *>(ImageProgress), static_cast<QWidget *>(ImageFail),
                           static_cast<QWidget *>(ImageSuccess)})
        pictureLayout->addWidget(shown);
    // A prompt wraps within the window's width (two lines are kept for it;
    // the window grows for more) and keeps its place while hidden.
    LabelPrompt = named<QLabel>(this, "LabelPrompt");
    LabelPrompt->setWordWrap(true);
    LabelPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QSizePolicy promptPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    promptPolicy.setHeightForWidth(true);
    promptPolicy.setRetainSizeWhenHidden(true);
    LabelPrompt->setSizePolicy(promptPolicy);
    LabelPrompt->setMinimumHeight(2 * LabelPrompt->fontMetrics().lineSpacing());

    btnLoadUsbDrivers = withText<QPushButton>(this, "btnLoadUsbDrivers", "检测设备");
    btnExport = withText<QPushButton>(this, "btnExport", "导入U盘");
    btnCancel = withText<QPushButton>(this, "btnCancel", "取消");
    btnExportToLocal = withText<QPushButton>(this, "btnExportToLocal", "导入本地");
    btnExportToLocal->hide();

    auto *settings = new QGridLayout;
    settings->setHorizontalSpacing(12);
    settings->addWidget(LabelMonitorSize, 0, 0);
    settings->addWidget(txtMonitorSize, 0, 1);
    settings->addWidget(LabelMonitorBoardType, 1, 0);
    settings->addWidget(txtMonitorBoardType, 1, 1);
    settings->addWidget(chkCheckTime, 2, 0);
    settings->addWidget(timing, 2, 1);
    settings->addWidget(chkAlertLight, 3, 0);
    settings->addWidget(light, 3, 1);
    settings->addWidget(chkTimeOnOff, 4, 0);
    settings->addWidget(onOff, 4, 1);
    settings->setColumnStretch(1, 1);
    auto *prompt = new QHBoxLayout;
    prompt->addWidget(pictures);
    prompt->addWidget(LabelPrompt, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {btnLoadUsbDrivers, btnExport, btnCancel, btnExportToLocal})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 20, 16);
    // The border of the window is fixed; it takes the size its texts need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(LabelSelectUsb);
    layout->addWidget(cmbUsbDrivers);
    layout->addSpacing(16);
    layout->addLayout(settings);
    layout->addSpacing(8);
    layout->addLayout(prompt);
    layout->addLayout(buttons);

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
    const QString folder = selectedFolder();
    if (folder.isEmpty()) {
        ShowWarningBox(this, text("Messages.NoUsb", "未找到U盘，请插入U盘！"), windowTitle());
        return false;
    }
    // The drive as the system sees it now: it may have gone since it was listed.
    const QList<RemovableDrive> drives = m_drives();
    const auto drive = std::find_if(drives.begin(), drives.end(),
                                    [&](const RemovableDrive &d) { return d.MountPoint == folder; });
    if (drive == drives.end()) {
        ShowWarningBox(this, text("Messages.ReadUsbFileSystemFail", "无法识别U盘的文件系统！"), windowTitle());
        return false;
    }
    if (!RemovableDrives::IsFatFileSystem(drive->FileSystem)) {
        ShowWarningBox(this,
                       TLanguageHandler::Instance().FormatClassText(
                           QString::fromLatin1(metaObject()->className()), QStringLiteral("Messages.UsbFileSystemNotFat"),
                           {drive->FileSystem.toUpper()}, QStringLiteral("这个U盘的文件系统是%s：只能使用FAT或FAT32格式化的U盘！")),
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
    if (result == erFilesMade)
        TellBackgroundsLeftOut(this, thread->LeftOutBackgrounds());
    ExportFinished(result, thread->ToUsb(), thread->Files(), thread->ErrorText());
}

void TDlgUsbForm::ExportFinished(int result, bool toUsb, const TUsbExportFiles &files, const QString &reason)
{
    switch (result) {
    case erFilesMade: WriteFiles(toUsb, files); break;
    case erTooLarge:
        ShowFailure(text("Messages.OutOfStorageCapacity", "导入U盘失败，生成的内容大小超出卡得剩余容量。"));
        break;
    case erCancelled: ShowFailure(text("Messages.CancelExportToUsb", "取消导入U盘。")); break;
    default: ShowExportFailure(reason); break;
    }
    setExportEnabled(true);
    Idle = 1;
}

// The card reads the set as a whole: it replaces the set on the drive
// together or not at all, and the settings files of an earlier export go
// only once the new set is in place.
void TDlgUsbForm::WriteFiles(bool toUsb, const TUsbExportFiles &files)
{
    const QString folder = toUsb ? selectedFolder() : TSystemConfigHandler::Instance().GetBinFolder();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        ShowFailure(text("Messages.UsbNotFound", "未找到U盘，请插入U盘。"));
        return;
    }
    FileSet set(folder);
    const std::pair<const QByteArray *, const char *> contentFiles[] = {
        {&files.Scf, "ALL.scf"}, {&files.Scf, "ALL.scx"}, {&files.BigEndianRcf, "ALL.rcf"},
        {&files.LittleEndianRcf, "ALL.rcx"}};
    for (const auto &[bytes, name] : contentFiles)
        set.Put(QString::fromLatin1(name), *bytes);
    for (const char *name : {"ALL.dcf", "ALL.dcx"}) {
        if (files.Dcf.isEmpty())
            set.Remove(QString::fromLatin1(name));
        else
            set.Put(QString::fromLatin1(name), files.Dcf);
    }
    try {
        set.Commit();
    } catch (const QvError &error) {
        ShowExportFailure(error.message());
        return;
    }
    if (!files.Dcf.isEmpty()) {
        chkCheckTime->setChecked(false);
        chkAlertLight->setChecked(false);
        chkTimeOnOff->setChecked(false);
    }
    ShowSuccess(text("Messages.ExportToUsbSuccess", "文件已成功导入到U盘。"));
}

void TDlgUsbForm::showPrompt(const QString &prompt, QWidget *shownPicture)
{
    LabelPrompt->setText(prompt);
    LabelPrompt->show();
    for (QWidget *picture : {static_cast<QWidget *>(ImageProgress), static_cast<QWidget *>(ImageFail),
                             static_cast<QWidget *>(ImageSuccess)})
        picture->setVisible(picture == shownPicture);
}

void TDlgUsbForm::ShowFailure(const QString &prompt)
{
    showPrompt(prompt, ImageFail);
}

void TDlgUsbForm::ShowExportFailure(const QString &reason)
{
    const QString failed = text("Messages.ExportToUsbFail", "导入U盘失败。");
    ShowFailure(reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason);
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
    } catch (...) {
        m_errorText = DescribeCurrentException();
    }
}

TDlgUsbForm::TExportResult TMakeDataThread::MakeFiles()
{
    m_files.Scf = BufferManager::BufferToBytes(*MakeSignParameterBuffer(*m_sign));
    std::int64_t total = m_files.Scf.size();

    RCFBinaryFile content(m_display, BuildContext::BothWordOrders);
    m_leftOutBackgrounds = content.LeftOutBackgrounds();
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
