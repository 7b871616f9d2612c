/*
 * A modal dialog that exports a display's content to a removable drive or a local folder, with
 * optional clock, brightness and on/off settings. An export checks the drive, copies the ticked
 * settings into the display's monitor info and then runs on a worker thread. That thread reaches
 * the window through posted mailbox calls, first for progress and at last for the end, where the
 * thread is joined and its outcome shown. Idle links the steps: it is 0 from the start of a run
 * until its outcome is shown, and while it is 0 the dialog refuses to close or to start another
 * export.
 */
#include "UsbForm.h"

#include "CallMailbox.h"
#include "DayCount.h"
#include "DialogControls.h"
#include "LanguageTranslator.h"
#include "SanitizerSync.h"
#include "SlotEdge.h"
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
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Often enough that the seconds shown never lag by much.
constexpr int ClockTickMs = 200;

// A setting the sign keeps for the USB export to write.
constexpr std::uint8_t PendingForExport = 2;
constexpr std::uint8_t NotPending = 0;

// Works for any control with a constructor taking the parent and a setText. The text is read as
// UTF-8, which the Chinese literals need; fromLatin1 would garble them.
template <typename Control>
Control *withText(QWidget *parent, const char *name, const char *text)
{
    auto *control = Named(new Control(parent), name);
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

// The image is taken from the parent's style, so it follows the look of the desktop.
QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap kind)
{
    auto *label = Named(new QLabel(parent), name);
    label->setPixmap(parent->style()->standardPixmap(kind));
    return label;
}

QTimeEdit *timePicker(QWidget *parent, const char *name)
{
    auto *picker = Named(new QTimeEdit(parent), name);
    picker->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    return picker;
}

} // namespace

// --- TDlgUsbForm ---

TDlgUsbForm::TDlgUsbForm(QWidget *owner, DriveLister drives)
    : QDialog(owner), m_drives(drives ? std::move(drives) : [] { return RemovableDrives().List(); }),
      m_mailbox(new CallMailbox(this))
{
    // With an empty `drives`, m_drives falls back to the system's removable drives; a caller can
    // pass its own lister instead. Listing, checking and the last test before writing all go
    // through m_drives.
    setObjectName(QStringLiteral("DlgUsbForm"));
    setWindowTitle(QStringLiteral("导入U盘"));

    LabelSelectUsb = withText<QLabel>(this, "LabelSelectUsb", "选择USB驱动器");
    cmbUsbDrivers = Named(new QComboBox(this), "cmbUsbDrivers");
    cmbUsbDrivers->setMinimumWidth(465);
    LabelMonitorSize = withText<QLabel>(this, "LabelMonitorSize", "屏体尺寸：");
    txtMonitorSize = Named(new QLabel(this), "txtMonitorSize");
    LabelMonitorBoardType = withText<QLabel>(this, "LabelMonitorBoardType", "单元板类型：");
    txtMonitorBoardType = Named(new QLabel(this), "txtMonitorBoardType");

    chkCheckTime = withText<QCheckBox>(this, "chkCheckTime", "校时：");
    QGroupBox *timing = settingsGroup(this);
    optManulTiming = withText<QRadioButton>(timing, "optManulTiming", "手动");
    dtDate = Named(new QDateEdit(timing), "dtDate");
    dtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtTime = timePicker(timing, "dtTime");
    optAutoTiming = withText<QRadioButton>(timing, "optAutoTiming", "系统时间");
    optAutoTiming->setChecked(true);
    layOutRow(timing, {optManulTiming, dtDate, dtTime, optAutoTiming});
    m_clockTicker = new QTimer(this);
    m_clockTicker->setInterval(ClockTickMs);
    connect(m_clockTicker, &QTimer::timeout, this, &TDlgUsbForm::showSystemTime);
    // A time typed in is the user's own: it stands still from then on.
    for (QDateTimeEdit *picker : {static_cast<QDateTimeEdit *>(dtDate), static_cast<QDateTimeEdit *>(dtTime)})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] {
            // showSystemTime changes these fields too and raises the flag while it does. Without
            // the test, the first clock update would switch the choice to manual and so stop the
            // clock.
            if (!m_showingSystemTime)
                optManulTiming->setChecked(true);
        });
    // toggled comes both when the button is switched on and when it is switched off, so this one
    // slot starts and stops the ticking.
    connect(optAutoTiming, &QRadioButton::toggled, this, &TDlgUsbForm::followSystemTime);

    chkAlertLight = withText<QCheckBox>(this, "chkAlertLight", "亮度调节：");
    QGroupBox *light = settingsGroup(this);
    optManualLight = withText<QRadioButton>(light, "optManualLight", "手动");
    optManualLight->setChecked(true);
    edtLight = Named(new QSpinBox(light), "edtLight");
    // QSpinBox clamps to its range, so a stored brightness beyond 0 to 15 is shown as the nearest
    // end.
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
    ImageProgress = Named(new QProgressBar(pictures), "ImageProgress");
    ImageProgress->setRange(0, 0); // moves on its own until the export tells how far it is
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
    LabelPrompt = Named(new QLabel(this), "LabelPrompt");
    LabelPrompt->setWordWrap(true);
    LabelPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Ignored keeps a long prompt from widening the window, whose size follows its layout;
    // height-for-width lets the text take more lines instead.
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

    connect(btnLoadUsbDrivers, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgUsbForm::LoadUsbDrives));
    connect(btnExport, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgUsbForm::btnExportClick));
    connect(btnExportToLocal, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, &TDlgUsbForm::btnExportToLocalClick));
    connect(btnCancel, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgUsbForm::btnCancelClick));

    TLanguageTranslator().TranslateForm(this);
    // The button for the system time was checked before its signal was connected, so the clock has
    // to be started here once.
    followSystemTime();
    Shown = 0;
    // Emptied after the translation, so these labels start blank whatever it has set. SetDisplay
    // fills the first two, and the prompt waits for a message.
    txtMonitorSize->clear();
    txtMonitorBoardType->clear();
    LabelPrompt->clear();
}

// Thread is set while an export runs and emptied by MakeDataFinished, so after a normal end there
// is nothing to wait for. The wait comes before the members and child objects go, since the
// thread's callbacks use them.
TDlgUsbForm::~TDlgUsbForm()
{
    // Only when the owner goes away during a build: its files are not written.
    if (Thread)
        Thread->wait();
}

// Blocks until the dialog is closed. The display is kept by pointer and not copied, so it must
// live at least that long.
void TDlgUsbForm::Execute(QWidget *owner, TLedFactory &display)
{
    TDlgUsbForm dialog(owner);
    dialog.SetDisplay(&display);
    dialog.exec();
}

QString TDlgUsbForm::text(const char *key, const char *defaultText, const QVariantList &args) const
{
    return SectionText("TDlgUsbForm", key, defaultText, args);
}

// A null display is ignored and leaves the former one in place. Otherwise the labels, check boxes
// and fields are filled from it; nothing is written to the display here.
void TDlgUsbForm::SetDisplay(TLedFactory *display)
{
    if (!display)
        return;
    Display = display;
    const TMonitorInfo &sign = display->MonitorInfo();
    txtMonitorSize->setText(text("Messages.MonitorSize", "屏宽 %d 点 屏高 %d 点", {sign.Width, sign.Height}));
    const QString scanSet = TSystemConfigHandler::Instance().GetScanSetCaption(sign.ScanSetInfo());
    txtMonitorBoardType->setText(text("Messages.MonitorBoardType", "%s，%s", {scanSet, sign.GetColorModeName()}));
    // A box is ticked for the pending state alone; each other value of the state leaves it clear.
    chkCheckTime->setChecked(sign.ClockState == PendingForExport);
    chkAlertLight->setChecked(sign.BrightnessState == PendingForExport);
    chkTimeOnOff->setChecked(sign.OnOffState == PendingForExport);
    // The settings the user chose last (a send that failed leaves them
    // pending here), so that an export writes those.
    const TDisplayInfo &settings = sign.DisplayInfo();
    (settings.AutoBrightness() ? optAutoLight : optManualLight)->setChecked(true);
    edtLight->setValue(settings.Brightness());
    // When both times are 0, the pickers keep what they show. One zero beside a nonzero time is
    // loaded as it is.
    if (settings.OnTime() != 0 || settings.OffTime() != 0) {
        tmOn->setTime(DayCount::toDateTime(settings.OnTime()).time());
        tmOff->setTime(DayCount::toDateTime(settings.OffTime()).time());
    }
}

// A spontaneous event comes from the window system, for example when a minimized window is
// restored. Resetting then would wipe the prompt and set Idle back to 1 in the middle of an
// export.
void TDlgUsbForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Cleared before the drives are listed, because LoadUsbDrives may put its "no drive" message
    // in the same place.
    clearPrompt();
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

// Escape calls reject directly without a close event, so the test of Idle is needed here as well
// as in closeEvent.
void TDlgUsbForm::reject()
{
    if (Idle)
        QDialog::reject();
}

// Entries are added in the order of m_listedDrives, so a combo index is also an index into that
// list; selectedDrive relies on this. Both must be refilled together.
void TDlgUsbForm::LoadUsbDrives()
{
    cmbUsbDrivers->clear();
    m_listedDrives = m_drives();
    for (const RemovableDrive &drive : std::as_const(m_listedDrives))
        cmbUsbDrivers->addItem(drive.Label);
    if (cmbUsbDrivers->count() == 0)
        ShowFailure(text("Messages.NoUsb", "未找到U盘，请插入U盘！"));
    else
        cmbUsbDrivers->setCurrentIndex(0);
}

// "System time" writes the moment of the export: the fields show it running.
void TDlgUsbForm::followSystemTime()
{
    if (!optAutoTiming->isChecked()) {
        m_clockTicker->stop();
        return;
    }
    // Shown at once, so the fields do not keep an old time until the first tick.
    showSystemTime();
    m_clockTicker->start();
}

void TDlgUsbForm::showSystemTime()
{
    // Read once for both fields, so that date and time belong to the same moment even around
    // midnight.
    const QDateTime now = ModelClock::Now();
    // The flag goes back to its former value when the function is left, also by an exception.
    const QScopedValueRollback<bool> showing(m_showingSystemTime, true);
    dtDate->setDate(now.date());
    dtTime->setTime(now.time());
}

// The pointer leads into m_listedDrives and is good until LoadUsbDrives replaces that list. With
// nothing selected the index is -1 and the result is null.
const RemovableDrive *TDlgUsbForm::selectedDrive() const
{
    const int index = cmbUsbDrivers->currentIndex();
    return index >= 0 && index < m_listedDrives.size() ? &m_listedDrives.at(index) : nullptr;
}

// Tests in turn that a drive is selected, that it is still present and that it has a FAT file
// system, and warns at the first failure. On success it also records the drive and its device ID,
// which StartExport and targetCheck use.
bool TDlgUsbForm::CheckFileSystem()
{
    const RemovableDrive *selected = selectedDrive();
    if (!selected) {
        ShowWarningBox(this, text("Messages.NoUsb", "未找到U盘，请插入U盘！"), windowTitle());
        return false;
    }
    // The drive as the system sees it now: it may have gone since it was listed.
    const QList<RemovableDrive> drives = m_drives();
    // Folder and device must both match, so another stick mounted at the same folder is not taken
    // for the selected one.
    const auto drive = std::find_if(drives.begin(), drives.end(), [&](const RemovableDrive &d) {
        return d.NativeFolder() == selected->NativeFolder() && d.Device == selected->Device;
    });
    if (drive == drives.end()) {
        // The message is made first because `selected` points into the list that LoadUsbDrives
        // replaces.
        const QString gone =
            text("Messages.UsbRemoved", "U盘“%s”已被拔出。请重新插入U盘，再点“检测设备”。", {selected->Label});
        // The list shows the drives there are now.
        LoadUsbDrives();
        ShowWarningBox(this, gone, windowTitle());
        return false;
    }
    // The fresh record is tested, not the listed one, as the stick may have been formatted since.
    if (!RemovableDrives::IsFatFileSystem(drive->FileSystem)) {
        ShowWarningBox(this,
                       text("Messages.UsbFileSystemNotFat", "这个U盘的文件系统是%s：只能使用FAT或FAT32格式化的U盘！",
                            {drive->FileSystem.toUpper()}),
                       windowTitle());
        return false;
    }
    m_chosenDrive = *drive;
    m_chosenDeviceId = RemovableDrives::DeviceIdOf(drive->NativeFolder());
    return true;
}

void TDlgUsbForm::btnExportClick()
{
    if (!Display || !Idle)
        return;
    // The outcome of an earlier export says nothing about this one.
    clearPrompt();
    if (!CheckFileSystem())
        return;
    // Done after the drive check, so a refused drive leaves the display's settings untouched, and
    // just before the start, so that the system time is close to the moment of the export.
    applyPendingSettings(Display->MonitorInfo());
    ToUsb = 1;
    StartExport(true);
}

// For each ticked row the values go into the display info and the state becomes pending; for a row
// not ticked the state is reset and the stored values stay as they are.
void TDlgUsbForm::applyPendingSettings(TMonitorInfo &sign)
{
    TDisplayInfo &display = sign.DisplayInfo();
    if (chkCheckTime->isChecked()) {
        sign.ClockState = PendingForExport;
        // The typed date and time are joined as text down to the second, so a fraction of a second
        // in the picker is dropped.
        const QDateTime clock =
            optManulTiming->isChecked()
                ? ParseDateTime(dtDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                                + dtTime->time().toString(QStringLiteral("hh:mm:ss")))
                : ModelClock::Now();
        display.SetCardDateTime(DayCount::fromDateTime(clock));
    } else {
        // Clearing the tick also withdraws a setting that was still pending from before, such as
        // one left by a failed send.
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
        // The picker has no date, so the time is put on the epoch day; SetDisplay takes just the
        // time of day back out.
        display.SetOffTime(DayCount::fromDateTime(DayCount::epoch(), tmOff->time()));
        display.SetOnTime(DayCount::fromDateTime(DayCount::epoch(), tmOn->time()));
        sign.OnOffState = PendingForExport;
    } else {
        sign.OnOffState = NotPending;
    }
}

// Needs no stick and so skips the drive check. It does not call applyPendingSettings either: the
// states and values already in the display are used as they stand.
void TDlgUsbForm::btnExportToLocalClick()
{
    if (!Display || !Idle)
        return;
    ToUsb = 0;
    StartExport(false);
}

// Repeats the tests of the click handlers, so a direct call is covered too. The steps that can
// refuse come first, while Idle is still 1 and the buttons work; after them the window is locked
// and the thread is made and started.
void TDlgUsbForm::StartExport(bool toUsb)
{
    if (!Display || !Idle || (toUsb && cmbUsbDrivers->count() == 0))
        return;
    QString overlap;
    // On overlapping regions the display supplies the text that is shown as the failure.
    if (!Display->CheckRegionOverlap(overlap)) {
        ShowFailure(overlap);
        return;
    }
    TDisplayInfo &display = Display->MonitorInfo().DisplayInfo();
    // A clock value of 0 counts as not set. This fills it in when the box is ticked but
    // applyPendingSettings has not run, as in a local export.
    if (chkCheckTime->isChecked() && display.CardDateTime() == 0)
        display.SetCardDateTime(DayCount::fromDateTime(ModelClock::Now()));

    if (toUsb && m_chosenDrive.MountPoint.isEmpty()) {
        // Not checked by the Export button: the drive selected now.
        if (const RemovableDrive *selected = selectedDrive()) {
            m_chosenDrive = *selected;
            m_chosenDeviceId = RemovableDrives::DeviceIdOf(selected->NativeFolder());
        }
    }
    // The folder is passed as bytes in the file system's own encoding; encodeName brings the local
    // path into that form.
    const QByteArray folder = toUsb ? m_chosenDrive.NativeFolder()
                                    : QFile::encodeName(TSystemConfigHandler::Instance().GetBinFolder());

    ShowRunning();
    Cancelled = 0;
    // Locked before the thread starts. ShowProgress also needs Idle at 0, since it drops what
    // arrives at other times.
    Idle = 0;
    setExportEnabled(false);
    // However the export ends, the window hears it through its mailbox.
    Thread = std::make_unique<TMakeDataThread>(
        *Display, toUsb, folder, targetCheck(toUsb),
        [mailbox = m_mailbox, ended = SlotEdge::Guarded(this, &TDlgUsbForm::MakeDataFinished)] {
            // The mailbox is a child of the dialog, and children are deleted after the
            // destructor's body, which waits for the thread. The pointer is therefore still good
            // when the thread posts.
            mailbox->Post(ended);
        });
    // Only a change of the shown percentage goes to the window.
    auto shownPercent = std::make_shared<int>(-1);
    // Set before the thread starts, so no progress is missed. The last value sits behind a shared
    // pointer because it must outlive this function and stay one value if the hook is copied.
    Thread->Export().SetProgressHook([this, shownPercent](UsbExport::Stage stage, qint64 done, qint64 total) {
        // A total of 0 counts as 0 percent, which avoids a division by zero.
        const int percent = total > 0 ? int(done * 100 / total) : 0;
        // Stage and percentage become one number to compare. As percentages run from 0 to 100, the
        // factor 101 keeps stages apart: stage value 0 at 100 percent gives 100, value 1 at 0
        // percent gives 101.
        const int shown = int(stage) * 101 + percent;
        if (shown == *shownPercent)
            return;
        *shownPercent = shown;
        // Widgets may be used on the GUI thread alone, so the update is posted and not called from
        // the hook.
        m_mailbox->Post([this, stage, percent] { ShowProgress(stage, percent); });
    });
    Thread->start();
}

// Asked on the export's thread right before the files are written: the
// folder must still be the chosen stick's mount (a stick unmounted from a
// mount point that stays would leave its files on the system disk).
UsbExport::TargetCheck TDlgUsbForm::targetCheck(bool toUsb) const
{
    if (!toUsb) {
        // Read here and captured by value, so the check does not have to ask the configuration
        // from the export's thread.
        const QString folder = TSystemConfigHandler::Instance().GetBinFolder();
        return [folder] { return QDir(folder).exists(); };
    }
    // The lambda holds copies, so it reads no dialog members from the other thread. The lister is
    // called inside it, which gives the drives at the time of the check and not those of now.
    return [lister = m_drives, drive = m_chosenDrive, deviceId = m_chosenDeviceId] {
        return RemovableDrives::StillMounted(drive, deviceId, lister());
    };
}

void TDlgUsbForm::ShowProgress(UsbExport::Stage stage, int percent)
{
    // A progress call that comes after the end would otherwise replace the text of the outcome.
    if (Idle)
        return;
    // The bar starts with the range 0 to 0, which Qt shows as a busy indicator; a real range turns
    // it into a percentage.
    ImageProgress->setRange(0, 100);
    ImageProgress->setValue(percent);
    LabelPrompt->setText(stage == UsbExport::Stage::Building
                             ? text("Messages.ExportToUsbRunning", "正在生成，请稍后...")
                             : text("Messages.ExportToUsbWriting", "正在写入U盘，请稍候..."));
}

// The cancel button is left out on purpose: it has to work during an export.
void TDlgUsbForm::setExportEnabled(bool enabled)
{
    for (QWidget *control : {static_cast<QWidget *>(btnExport), static_cast<QWidget *>(btnExportToLocal),
                             static_cast<QWidget *>(btnLoadUsbDrivers), static_cast<QWidget *>(cmbUsbDrivers)})
        control->setEnabled(enabled);
}

// When idle this closes the dialog. During an export it just asks the thread to stop and returns;
// the window stays locked until MakeDataFinished reports the end, which may still be a success if
// the request came too late.
void TDlgUsbForm::btnCancelClick()
{
    if (Idle) {
        close();
    } else {
        Cancelled = 1;
        if (Thread)
            Thread->Cancel();
    }
}

// The export has ended, however: the window shows how and is usable again.
void TDlgUsbForm::MakeDataFinished()
{
    // Taken out of the member first, so Thread is empty from here on and the object is destroyed
    // when this function ends.
    const std::unique_ptr<TMakeDataThread> thread = std::move(Thread);
    // The call was posted from inside run(), so the thread may still be on its way out. Its
    // results are read after it has ended.
    thread->wait();
    // Failed() stands for an exception in the export. Cancelling, lack of space and a vanished
    // target are ordinary outcomes and go through ExportFinished.
    if (thread->Failed()) {
        TLogHandler::Log(QStringLiteral("USB export failed: ") + thread->ErrorText());
        ShowExportFailure(thread->ErrorText());
    } else {
        if (thread->Result().outcome == UsbExport::Outcome::Written)
            TellBackgroundsLeftOut(this, thread->Result().leftOutBackgrounds);
        ExportFinished(thread->Result());
    }
    setExportEnabled(true);
    // Set after the outcome is shown, so the dialog cannot be closed and no new export can begin
    // while that is still going on.
    Idle = 1;
}

void TDlgUsbForm::ExportFinished(const UsbExport::Result &result)
{
    switch (result.outcome) {
    case UsbExport::Outcome::Written: {
        // Once the settings are written, the ticks are cleared. The next export then resets their
        // states in applyPendingSettings and does not write them a second time.
        if (result.wroteSettings) {
            chkCheckTime->setChecked(false);
            chkAlertLight->setChecked(false);
            chkTimeOnOff->setChecked(false);
        }
        // The success text comes first, and notes about an earlier export or removed old files
        // follow on lines of their own, so the prompt has one to three lines.
        QStringList lines{text("Messages.ExportToUsbSuccess", "文件已成功导入到U盘。")};
        if (result.earlier != FileSet::Earlier::None)
            lines.append(UsbExport::EarlierExportText(result.earlier));
        if (result.oldSetRemovedFirst)
            lines.append(UsbExport::OldSetRemovedFirstText());
        ShowSuccess(lines.join(QLatin1Char('\n')));
        break;
    }
    case UsbExport::Outcome::TooLarge:
        ShowFailure(text("Messages.OutOfStorageCapacity", "导入U盘失败，生成的内容大小超出卡得剩余容量。"));
        break;
    case UsbExport::Outcome::Cancelled: ShowFailure(text("Messages.CancelExportToUsb", "取消导入U盘。")); break;
    case UsbExport::Outcome::TargetGone: ShowFailure(text("Messages.UsbNotFound", "未找到U盘，请插入U盘。")); break;
    }
}

// Shows the picture passed in and hides the other two, so at most one is seen. Each outcome and
// the running state come through here.
void TDlgUsbForm::showPrompt(const QString &prompt, QWidget *shownPicture)
{
    LabelPrompt->setText(prompt);
    LabelPrompt->show();
    for (QWidget *picture : {static_cast<QWidget *>(ImageProgress), static_cast<QWidget *>(ImageFail),
                             static_cast<QWidget *>(ImageSuccess)})
        picture->setVisible(picture == shownPicture);
}

void TDlgUsbForm::clearPrompt()
{
    LabelPrompt->clear();
    LabelPrompt->hide();
    for (QWidget *picture : {static_cast<QWidget *>(ImageProgress), static_cast<QWidget *>(ImageFail),
                             static_cast<QWidget *>(ImageSuccess)})
        picture->hide();
}

void TDlgUsbForm::ShowFailure(const QString &prompt)
{
    showPrompt(prompt, ImageFail);
}

// The reason, if there is one, goes on a second line under the general message; an empty reason
// adds no blank line.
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

TMakeDataThread::TMakeDataThread(TLedFactory &display, bool toUsb, QByteArray folder,
                                 UsbExport::TargetCheck targetCheck, std::function<void()> ended)
    : m_export(display), m_toUsb(toUsb), m_folder(std::move(folder)), m_targetCheck(std::move(targetCheck)),
      m_ended(std::move(ended))
{
}

// The wait must be in this destructor: run() works on m_export and the result members, and they
// are destroyed as soon as this body ends.
TMakeDataThread::~TMakeDataThread()
{
    wait();
    // QThread::wait() orders the thread's end under Qt's own locks, which
    // the thread sanitizer cannot see; the export goes with this object.
    SanitizerSync::Acquire(this);
}

// Exceptions are caught here because one that leaves a thread's run() would end the program. They
// are kept as a flag and a text, which the window reads after the thread has ended.
void TMakeDataThread::run()
{
    try {
        m_result = m_export.Run(m_folder, m_targetCheck);
    } catch (...) {
        m_failed = true;
        m_errorText = DescribeCurrentException();
    }
    // Pairs with the Acquire in the destructor. It stands after the last write to the results and
    // before the end is announced.
    SanitizerSync::Release(this);
    // Called last, on success and failure alike, so the results are complete when the window hears
    // of the end. Without this call the dialog would stay locked.
    if (m_ended)
        m_ended();
}
