/*
 * Carries out the main window's commands on the current display: card dialogs, sign set-up,
 * sending and exporting, preview, and the status bar. Commands that can edit a sign take its saved
 * bytes before a dialog opens and hand them to signEdited, which compares them afterwards to
 * decide whether the project has changed. Sending and exporting both go through
 * displayReadyForCard, which checks the content and then saves the project. Preview turns editing
 * off and sets the display's previewing state, and the card, set-up, send and export commands do
 * nothing while it is set. Status messages are stored as functions that build their text, not as
 * finished strings.
 */
#include "main.h"

#include "CardCommandDialogs.h"
#include "DlgColonySend.h"
#include "DlgColonyVerify.h"
#include "DlgGprsColony.h"
#include "DlgGprsColonySetting.h"
#include "DlgNetworkSetting.h"
#include "DlgSearchCard.h"
#include "DisplayChecks.h"
#include "UsbForm.h"
#include "WindowWait.h"
#include "dlgMonitorSetting.h"
#include "QvError.h"
#include "mainShared.h"
#include "uDialogSend.h"
#include "uFrameMonitor.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uRegionInfo.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using MainFormDetail::FormSection;
using MainFormDetail::u;

namespace {

const QColor StatusBlue(0, 0, 255);
const QColor StatusRed(255, 0, 0);

struct StatusText
{
    int code;
    bool red;
    const char *section; // null: the general messages
    const char *key;
    const char *defaultText;
};

// ShowStatus searches this table by code, so gaps such as 10 to 15 do no harm and the order is
// free. Reports keep a pointer to their row after ShowStatus has returned, so the table must live
// as long as the program.
constexpr StatusText StatusTexts[] = {
    {1, false, nullptr, "Comm.ProtocolTestStart", "正在连接控制卡，请稍候..."},
    {2, false, "TDlgNetworkSetting", "Messages.LabelTestResult.Success.Caption", "通讯测试成功！"},
    {3, true, "TDlgNetworkSetting", "Messages.LabelTestResult.Fail.Caption", "通讯测试失败！"},
    {4, false, nullptr, "Comm.ProtocolSuccess", "连接控制卡成功。"},
    {5, true, nullptr, "Comm.ProtocolFail", "操作失败，请检查串口或网络是否正常。"},
    {6, false, nullptr, "Comm.ProtocolOnScreenSuccess", "开屏成功！"},
    {7, false, nullptr, "Comm.ProtocolOffScreenSuccess", "关屏成功！"},
    {8, false, nullptr, "Comm.ProtocolSetAutoOnOff", "设置定时开关屏成功。"},
    {9, false, nullptr, "Comm.CommandCancelled", "操作已取消。"},
    {16, false, nullptr, "Comm.ProtocolReadParamsSuccess", "参数回读成功。"},
    {17, false, nullptr, "Comm.ConnectColonyServerSuccess", "连接集群服务器成功。"},
    {18, false, nullptr, "Comm.ConnectColonyServerFail", "连接集群服务器失败。"},
    {19, false, nullptr, "Comm.ConnectingColonyServer", "正在连接集群服务器，请稍后..."},
};

} // namespace

// --- card commands ---------------------------------------------------------

void TMainForm::openCardCommandDialog(CardCommandDialog kind)
{
    if (FCurrentLedFactory && !isPreviewing())
        ShowCardCommandDialog(this, kind, FCurrentLedFactory->MonitorInfo());
}

void TMainForm::enableCardCommands()
{
    const bool usable = FCurrentLedFactory && !isPreviewing();
    for (QAction *action : {ActionModifyMonitorParams, ActionNetworkSetting, ActionProtocolSetDateTime,
                            ActionProtocolSetLight, ActionProtocolQueryModel, ActionProtocolOnOff})
        action->setEnabled(usable);
}

// False also means that there is no current display, so a caller that goes on to use the display
// has to test the pointer as well.
bool TMainForm::isPreviewing() const
{
    return FCurrentLedFactory && FCurrentLedFactory->Previewing();
}

// --- sign set-up -------------------------------------------------------------

void TMainForm::ActionModifyMonitorParamsExecute()
{
    if (!FCurrentLedFactory || isPreviewing())
        return;
    // The dialog runs its own event loop, so the later steps hold on to the display it was opened
    // for instead of reading FCurrentLedFactory again.
    TLedFactory *display = FCurrentLedFactory;
    TMonitorInfo &sign = display->MonitorInfo();
    // Taken before the dialog sees the sign, so that a value written straight into it counts as a
    // change even when the dialog is cancelled.
    const QByteArray before = sign.SaveToBytes();
    TdlgMonitorSetting dialog(this, true);
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + sign.Name());
    dialog.Set(sign);
    if (dialog.exec() == QDialog::Accepted) {
        // Has to be read before ApplyMonitorSettings writes the new settings into the same sign,
        // or the comparison below would find no difference.
        const float gammaBefore = sign.Gamma;
        ApplyMonitorSettings(dialog.Result(), sign);
        // The gamma is a plain field, yet a sign with grey levels shows its
        // pictures through it.
        if (sign.Gamma != gammaBefore)
            display->ShowSignColors();
        EnableAddActions();
        ShowDisplay(display, -1, -1, true);
    }
    signEdited(sign, before);
}

void TMainForm::ActionNetworkSettingExecute()
{
    if (!FCurrentLedFactory || isPreviewing())
        return;
    TMonitorInfo &sign = FCurrentLedFactory->MonitorInfo();
    const QByteArray before = sign.SaveToBytes();
    TDlgNetworkSetting dialog(this);
    dialog.Set(sign);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Has to come before the parameters dialog: that command takes its own snapshot, which would
    // already hold the network changes and so never report them.
    signEdited(sign, before);
    if (accepted)
        ActionModifyMonitorParamsExecute();
}

void TMainForm::ToolButtonSearchCardClick()
{
    TDlgSearchCard dialog(this);
    // The search also works without a display. The dialog then gets null, and there is no record
    // to compare afterwards.
    TMonitorInfo *sign = FCurrentLedFactory ? &FCurrentLedFactory->MonitorInfo() : nullptr;
    const QByteArray before = sign ? sign->SaveToBytes() : QByteArray();
    dialog.Set(sign);
    const int result = dialog.exec();
    if (sign)
        signEdited(*sign, before);
    // After Accepted the parameters dialog follows. RetryResult leads to the network dialog, which
    // itself goes on to the parameters once accepted. Both commands return at once if there is no
    // display or it is previewing.
    if (result == QDialog::Accepted)
        ActionModifyMonitorParamsExecute();
    else if (result == TDlgSearchCard::RetryResult)
        ActionNetworkSettingExecute();
}

// The dialogs write some values straight into the sign (sizes, a card's
// facts, a read-back) without a change report: the record tells whether the
// project has changed.
void TMainForm::signEdited(const TMonitorInfo &sign, const QByteArray &before)
{
    // Compares the whole saved form, so a value changed and then set back does not mark the
    // project as changed.
    if (sign.SaveToBytes() != before)
        projectChanged();
    ShowDisplayInfo();
}

// --- GPRS group ------------------------------------------------------------

void TMainForm::ActionGprsColonySendExecute()
{
    TDlgGprsColony window(*FLedFactoryList, this);
    window.exec();
}

void TMainForm::ActionGprsColonySettingExecute()
{
    TDlgGprsColonySetting dialog(this);
    dialog.exec();
}

void TMainForm::ActionColonySendExecute()
{
    TDlgColonyVerify login(this);
    if (login.exec() != QDialog::Accepted)
        return;
    // Whatever is thrown while saving ends as a warning, and the card window below still opens.
    try {
        Settings().SaveColonyClientInfo();
    } catch (...) {
        const QString reason = DescribeCurrentException();
        // The login holds for this session; only its keeping failed.
        warn(TSystemConfigHandler::SaveFailureText(reason));
    }
    TDlgColonySend cards(this);
    cards.exec();
}

// --- before sending or exporting ------------------------------------------

bool TMainForm::CheckDisplayForCard(TLedFactory &display)
{
    // Reading every region's documents can take a while: the window waits
    // for it, drawn, with nothing that could change the display meanwhile.
    DisplayFindings findings;
    // The lambda fills the local findings by reference, so the check must have finished when this
    // call returns: the next lines read the result.
    RunWhileWindowWaits(this, classText("Messages.CheckingDisplay", "正在检查屏幕的内容..."),
                        [&display, &findings] { findings = DisplayChecks::Check(display); });
    // Comes before both exits, so the empty regions are marked even when the display is refused or
    // the user answers no.
    DisplayChecks::MarkEmptyRegions(display, findings);
    if (const QString refusal = findings.Refusal(); !refusal.isEmpty()) {
        inform(refusal);
        return false;
    }
    // With nothing to ask the result is true; otherwise the user's answer decides.
    return !findings.AsksAboutEmptyRegions()
           || askYesNo(DisplayChecks::EmptyRegionsQuestion(findings.EmptyRegions), false);
}

// Null tells the caller to stop without a message of its own. A preview ends it silently; the
// other cases have already shown a message or a question. The check comes before the save, so a
// refused display does not cause one.
TLedFactory *TMainForm::displayReadyForCard()
{
    if (isPreviewing())
        return nullptr;
    if (!FCurrentLedFactory) {
        inform(classText("Messages.AskToSelectMonitor", "请选择一个屏幕！"));
        return nullptr;
    }
    if (!CheckDisplayForCard(*FCurrentLedFactory))
        return nullptr;
    // The card gets what the project file holds; a failed save has shown its
    // message and does not keep the content from the card.
    SaveProject();
    return FCurrentLedFactory;
}

void TMainForm::ActionSendExecute()
{
    TLedFactory *display = displayReadyForCard();
    if (!display)
        return;
    // The window closes itself after a success: the status bar keeps it.
    ShowStatus(TSystemConfigHandler::scClear);
    // If this returns false the status bar stays empty, because the old message has just been
    // cleared.
    if (!TDlgSend::Execute(this, *display))
        return;
    showStatusReport(
        [] {
            return MessageText("Comm.SendDataFileSuccess", "发送成功。");
        },
        StatusBlue);
}

void TMainForm::ActionExportToUsbExecute()
{
    if (TLedFactory *display = displayReadyForCard())
        TDlgUsbForm::Execute(this, *display);
}

// --- preview ---------------------------------------------------------------

void TMainForm::ActionPreviewExecute()
{
    if (!FCurrentLedFactory)
        return;
    if (FCurrentLedFactory->Previewing())
        stopPreview();
    else
        startPreview();
}

// Needs a current display, which ActionPreviewExecute has tested. Editing is switched off before
// the preview begins.
void TMainForm::startPreview()
{
    EnableEditing(false);
    FCurrentLedFactory->SetPreviewing(true);
    showPreviewButton(true);
    enableCardCommands();
}

void TMainForm::stopPreview()
{
    EnableEditing(true);
    FCurrentLedFactory->SetPreviewing(false);
    showPreviewButton(false);
    EnableAddActions();
    // The effects drew over the content: every region draws it again.
    FCurrentLedFactory->ReloadCurrentProgram();
    // Reads the previewing state, so it has to follow SetPreviewing(false); called earlier, it
    // would leave the card actions disabled.
    enableCardCommands();
}

void TMainForm::showPreviewButton(bool previewing)
{
    // The texts of the stop button carry the suffix 1.
    const char *const defaultText = previewing ? "停止" : "预览";
    ToolButtonPreview->setIcon(style()->standardIcon(previewing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    ToolButtonPreview->setText(
        CaptionText(FormSection, previewing ? "ToolButtonPreview.Caption1" : "ToolButtonPreview.Caption", defaultText));
    ToolButtonPreview->setToolTip(
        CaptionText(FormSection, previewing ? "ToolButtonPreview.Hint1" : "ToolButtonPreview.Hint", defaultText));
}

void TMainForm::EnableEditing(bool value)
{
    // Set first because updateMainToolButtons, called at the end, reads it.
    m_editingEnabled = value;
    // A braced list in a range-for needs one common type, hence the cast.
    for (QWidget *control : {PanelBottom, PanelLeft, static_cast<QWidget *>(ActionManagerMain),
                             FFrameMonitor->PanelProgramMonitor})
        control->setEnabled(value);
    for (QToolButton *button : std::as_const(m_regionToolButtons))
        button->setEnabled(value);
    updateMainToolButtons();
}

void TMainForm::updateMainToolButtons()
{
    for (const MainToolButton &entry : std::as_const(m_mainToolButtons)) {
        // A button tied to an action follows that action's state; one without an action uses its
        // own available flag.
        const bool usable = entry.command ? entry.command->isEnabled() : entry.available;
        // The preview button is exempt from the editing lock, because it is also the stop button.
        // During a preview a usable ordinary button gives true && (false || false) and is
        // disabled, while the preview button gives true && (false || true).
        entry.button->setEnabled(usable && (m_editingEnabled || entry.button == ToolButtonPreview));
    }
}

void TMainForm::reportUnknownDisplayMode(TRegionInfo *region)
{
    // Only the first report of a batch finds the list empty and queues the message, so this test
    // must come before the append. Three unknown regions reported in a row give one queued call
    // and one message of three lines. Queuing also keeps the message from interrupting the code
    // that reports.
    if (m_previewReports.isEmpty())
        QMetaObject::invokeMethod(this, &TMainForm::showPreviewReports, Qt::QueuedConnection);
    m_previewReports.append(classText("Messages.UnknownDisplayMode", "区域“%s”的显示方式%d无法识别，预览时不播放该区域。",
                                      {region->GetName(), region->DisplayInfo().GetDisplayMode()}));
}

void TMainForm::reportMissingFile(TRegionInfo *region, const QString &fileName)
{
    // The name is taken now and captured by value, so the stored report does not depend on the
    // region still existing.
    showStatusReport(
        [this, regionName = region->GetName(), fileName] {
            return classText("Messages.MissingItemFile", "区域“%s”的文件“%s”不存在。", {regionName, fileName});
        },
        StatusRed);
}

// Shares the single status report with missing files: a later report replaces an earlier one.
void TMainForm::reportPictureError(TRegionInfo *region, const QString &reason)
{
    showStatusReport(
        [this, regionName = region->GetName(), reason] {
            return classText("Messages.PictureItemError", "区域“%s”：%s", {regionName, reason});
        },
        StatusRed);
}

void TMainForm::showPreviewReports()
{
    const QString text = m_previewReports.join(QLatin1Char('\n'));
    // Emptied before the message is shown, so a report that arrives while it is open starts a new
    // batch and is neither lost nor shown twice.
    m_previewReports.clear();
    warn(text);
}

// --- status bar and scan sets ----------------------------------------------

void TMainForm::ShowStatus(int code, const QString &detail)
{
    // Handled before the table search; a null report shows as empty text.
    if (code == TSystemConfigHandler::scClear) {
        showStatusReport(nullptr, Qt::black);
        return;
    }
    const auto found = std::find_if(std::begin(StatusTexts), std::end(StatusTexts),
                                    [code](const StatusText &entry) { return entry.code == code; });
    // A code without a row leaves the present message standing.
    if (found == std::end(StatusTexts))
        return;
    const QColor color = found->red ? StatusRed : StatusBlue;
    // The window that posted the detail wrote it in the language then chosen.
    if (!detail.isEmpty()) {
        // While connecting, the detail is added after the table's text, which is looked up as a
        // general message without regard to the row's section. For other codes the detail replaces
        // the text, and the row supplies only the colour.
        if (code == TSystemConfigHandler::scConnecting) {
            showStatusReport(
                [found, detail] {
                    return MessageText(found->key, found->defaultText) + QLatin1Char(' ') + detail;
                },
                color);
        } else {
            showStatusReport([detail] { return detail; }, color);
        }
        return;
    }
    // A command of the card-command windows went to the current display's
    // card: the failure names the port that was tried, also once another
    // display is current.
    if (code == TSystemConfigHandler::scCommandFailed && FCurrentLedFactory) {
        // The report shares ownership of this object, so it needs no pointer to the display when
        // its text is built. Without a current display the code falls through to the plain table
        // text.
        auto tried = std::make_shared<TCommunicationParameter>();
        tried->Assign(FCurrentLedFactory->MonitorInfo().CommunicationParameter());
        showStatusReport([tried] { return ProtocolFailText(*tried); }, color);
        return;
    }
    showStatusReport(
        [found] {
            return found->section ? SectionText(found->section, found->key, found->defaultText)
                                  : MessageText(found->key, found->defaultText);
        },
        color);
}

void TMainForm::showStatusReport(StatusReport report, const QColor &color)
{
    // The function is kept beyond this call, so callers must capture by value whatever may not
    // outlive it.
    m_statusReport = std::move(report);
    QPalette palette = StatusPanel->palette();
    palette.setColor(QPalette::WindowText, color);
    StatusPanel->setPalette(palette);
    StatusPanel->setText(m_statusReport ? m_statusReport() : QString());
}

void TMainForm::queueLayoutProgress()
{
    // Requests made while one is waiting are dropped: five in a row lead to one refresh, which
    // reads the progress as it is by then.
    if (m_layoutProgressQueued)
        return;
    m_layoutProgressQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so that a request made during it queues another one.
            m_layoutProgressQueued = false;
            showLayoutProgress();
        },
        Qt::QueuedConnection);
}

void TMainForm::showLayoutProgress()
{
    // The first region of the project still laid out; the next shows when it is done.
    for (TLedFactory *display : *FLedFactoryList) {
        for (TProgramInfo *program : display->Programs()) {
            for (TRegionInfo *region : program->Regions()) {
                const TLayoutProgress progress = region->GetLayoutProgress();
                if (!progress.Running)
                    continue;
                // A negative Expected means that no page total can be shown yet, so the text names
                // only the region. With Ready 3 and Expected 10 it shows 3 / 10.
                StatusLayoutPanel->setText(
                    progress.Expected < 0
                        ? classText("Messages.LayoutStarted", "正在排版区域“%s”…", {region->GetName()})
                        : classText("Messages.LayoutProgress", "正在排版区域“%s”：已排好 %d / %d 页",
                                    {region->GetName(), progress.Ready, progress.Expected}));
                StatusLayoutPanel->show();
                return;
            }
        }
    }
    // Reached only when no region is being laid out.
    StatusLayoutPanel->hide();
    StatusLayoutPanel->clear();
}

// Keeps each sign on its scan set after the one at index is removed. With index 2, a sign on 3
// moves to 2, a sign on 2 falls back to 0, and a sign on 1 stays.
void TMainForm::ScanSetDeleted(int index)
{
    bool changed = false;
    for (TLedFactory *display : *FLedFactoryList) {
        TMonitorInfo &sign = display->MonitorInfo();
        const int current = sign.ScanSetIndex();
        if (current == index)
            sign.SetScanSetIndex(0);
        else if (current > index)
            sign.SetScanSetIndex(current - 1);
        // Equality counts as a change even for index 0: the number stays 0, but it now stands for
        // a different set.
        changed = changed || current >= index;
    }
    if (changed)
        projectChanged();
}
