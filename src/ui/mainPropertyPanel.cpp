/*
 * Shows the values of the tree's current node in the property panel, the option frames and the
 * preview, and writes the user's edits back. ShowNodePanels picks the groups by node level, and
 * the loading methods fill them under a FillGuard, so that shown values do not return as edits.
 * The panel's controls report to OnRegionOptionChangeExecute, which sorts them by tag into region
 * options and flash border options. The option frames have to be created before a node is
 * selected, since binding and releasing use them unchecked.
 */
#include "main.h"

#include "DlgNetworkSetting.h"
#include "FlashBorderComboBox.h"
#include "LanguageHandler.h"
#include "mainShared.h"
#include "uColorFilter.h"
#include "uDialogRtfEditor.h"
#include "uDialogSystemResources.h"
#include "uFlashTextRegionInfo.h"
#include "uFrameMonitor.h"
#include "uFrameOptionClock.h"
#include "uFrameOptionDynamicBackground.h"
#include "uFrameOptionFlashText.h"
#include "uFrameOptionPicture.h"
#include "uFrameOptionProgram.h"
#include "uFrameOptionTempreture.h"
#include "uFrameOptionText.h"
#include "uFrameOptionTiming.h"
#include "uFrameOptionWatch.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uRegionPropertyPanel.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"
#include "ZoomIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

using MainFormDetail::u;

namespace {

// A speed is 1 to 20 in the model and 0 to 19 as a list item, so the code adds or takes off 1 when
// it passes between them.
constexpr int SpeedCount = 20;
// Counted from 0: item 4 shows speed 5.
constexpr int DefaultSpeedItem = 4;
constexpr int DefaultDisplayModeItem = 2;

// While the panel is filled from the model: the change handler is off and the
// controls' change signals are blocked, so filling never writes back.
class FillGuard
{
public:
    // Guards may be nested. An inner one saves the flag as already off and puts it back to off, so
    // handling returns only when the outermost guard ends.
    FillGuard(bool &handlingOn, const QList<QObject *> &controls) : m_handlingOn(handlingOn), m_saved(handlingOn)
    {
        m_handlingOn = false;
        m_blockers.reserve(std::size_t(controls.size()));
        for (QObject *control : controls)
            m_blockers.emplace_back(control);
    }
    // The flag is restored first; the signals come back right after, when m_blockers is destroyed.
    ~FillGuard() { m_handlingOn = m_saved; }
    // A copy would restore the flag a second time, perhaps while another guard still needs it off.
    FillGuard(const FillGuard &) = delete;
    FillGuard &operator=(const FillGuard &) = delete;

private:
    // Refers to the form's own flag, so a guard must not outlive the form.
    bool &m_handlingOn;
    bool m_saved;
    std::vector<QSignalBlocker> m_blockers;
};

// The speed list: 1 to 20, the fastest and the slowest marked.
void fillSpeedList(QComboBox *combo)
{
    // Clearing and filling would otherwise send an index change for a speed nobody chose.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int speed = 1; speed <= SpeedCount; ++speed)
        combo->addItem(QString::number(speed));
    combo->setCurrentIndex(DefaultSpeedItem);
}

// The marks of the fastest and the slowest speed, in the language shown.
void markSpeedList(QComboBox *combo, const QString &fastest, const QString &slowest)
{
    // The whole text is written anew from the number, so calling this again in another language
    // replaces the mark and does not add a second one. The list must already hold its 20 items.
    combo->setItemText(0, QStringLiteral("1") + fastest);
    combo->setItemText(SpeedCount - 1, QString::number(SpeedCount) + slowest);
}

} // namespace

// --- client toolbar and fixed lists ----------------------------------------

void TMainForm::markSpeedLists()
{
    // Rewrites item texts only, so the chosen speeds stay as they are.
    const QString fastest = classText("Messages.MaxSpeedNote", "(最快)");
    const QString slowest = classText("Messages.MinSpeedNote", "(最慢)");
    for (QComboBox *speeds : {PanelRegionParams->cmbFlashBorderSpeed, PanelRegionParams->cmbSpeed,
                              frmOptionDynamicBackground->cmbDynamicBackgroundSpeed})
        markSpeedList(speeds, fastest, slowest);
}

void TMainForm::buildClientToolBar()
{
    // Made without a parent; the code that places the toolbar has to give it one.
    ToolBarClient = new QToolBar;
    ToolBarClient->setObjectName(QStringLiteral("ToolBarClient"));
    ToolBarClient->setMovable(false);
    ToolBarClient->setIconSize(QSize(20, 20));
    // The buttons appear in the order of these calls, since each call adds its button to the
    // toolbar at once.
    auto iconButton = [this](const char *name, const QString &hint, const QIcon &icon, auto handler) {
        auto *toolButton = new QToolButton(ToolBarClient);
        toolButton->setObjectName(QString::fromLatin1(name));
        toolButton->setToolTip(hint);
        toolButton->setIcon(icon);
        connect(toolButton, &QToolButton::clicked, this, guarded(handler));
        ToolBarClient->addWidget(toolButton);
        return toolButton;
    };
    auto button = [this, iconButton](const char *name, const QString &hint, QStyle::StandardPixmap icon,
                                     auto handler) {
        return iconButton(name, hint, style()->standardIcon(icon), handler);
    };
    // Zoom moves in steps of 1 and no limit is applied here. Zooming out from 1 passes 0, so the
    // range is left to SetZoom.
    iconButton("ToolButtonZoomInit", u("原始大小"), ZoomIcons::OriginalSize(), [this] { FFrameMonitor->SetZoom(1); });
    iconButton("ToolButtonZoomOut", u("缩小"), ZoomIcons::ZoomOut(),
               [this] { FFrameMonitor->SetZoom(FFrameMonitor->Zoom - 1); });
    iconButton("ToolButtonZoomIn", u("放大"), ZoomIcons::ZoomIn(),
               [this] { FFrameMonitor->SetZoom(FFrameMonitor->Zoom + 1); });
    ToolBarClient->addSeparator();
    // Collects the buttons that act on a region, leaving the zoom buttons out. This assignment
    // replaces the list, so it has to come before the appends below.
    m_regionToolButtons = {
        button("ToolButtonRegionLeft", u("左对齐"), QStyle::SP_MediaSeekBackward,
               [this] { alignRegion(&TRegionInfo::AlignLeft); }),
        button("ToolButtonRegionRight", u("右对齐"), QStyle::SP_MediaSeekForward,
               [this] { alignRegion(&TRegionInfo::AlignRight); }),
        button("ToolButtonRegionTop", u("上对齐"), QStyle::SP_ArrowUp, [this] { alignRegion(&TRegionInfo::AlignTop); }),
        button("ToolButtonRegionBottom", u("下对齐"), QStyle::SP_ArrowDown,
               [this] { alignRegion(&TRegionInfo::AlignBottom); }),
    };
    ToolBarClient->addSeparator();
    m_regionToolButtons.append(
        button("ToolButtonLastRegionPage", u("上一页"), QStyle::SP_ArrowLeft, [this] { regionPageStep(-1); }));
    PanelRegionPage = new QWidget(ToolBarClient);
    PanelRegionPage->setObjectName(QStringLiteral("PanelRegionPage"));
    LabelRegionPage = new QLabel(PanelRegionPage);
    LabelRegionPage->setObjectName(QStringLiteral("LabelRegionPage"));
    LabelRegionPage->setAlignment(Qt::AlignCenter);
    auto *pageLayout = new QHBoxLayout(PanelRegionPage);
    pageLayout->setContentsMargins(2, 0, 2, 0);
    pageLayout->addWidget(LabelRegionPage);
    // Width 0 hides the page number without taking it out of the toolbar. ShowPageInfo widens it
    // when a region is selected.
    PanelRegionPage->setFixedWidth(0);
    ToolBarClient->addWidget(PanelRegionPage);
    m_regionToolButtons.append(
        button("ToolButtonNextRegionPage", u("下一页"), QStyle::SP_ArrowRight, [this] { regionPageStep(1); }));
}

void TMainForm::fillFixedLists()
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    // The kinds are the ones stored in a border: 1 for one colour, 2 for flashing colours, as
    // writeFlashBorderOption sets them.
    panel->cmbFlashBorderOneColor->SetBorderKind(1);
    panel->cmbFlashBorderFlashColor->SetBorderKind(2);
    fillSpeedList(panel->cmbFlashBorderSpeed);
    fillSpeedList(panel->cmbSpeed);
    fillSpeedList(frmOptionDynamicBackground->cmbDynamicBackgroundSpeed);
    // Comes after the filling, because it changes the text of items that must exist.
    markSpeedLists();
    // The first choice is not an edit, so it must not reach the change handler.
    const QSignalBlocker blocker(panel->cmbDisplayMode);
    panel->cmbDisplayMode->setCurrentIndex(DefaultDisplayModeItem);
}

// --- option frames -----------------------------------------------------------

void TMainForm::createOptionFrames()
{
    QWidget *holder = PanelRegionParams->PanelRegionInfo;
    // Needs a parent that already has a layout. Frames start hidden; showOptionFrame later brings
    // up the one that fits the node.
    auto place = [](auto *frame, const char *name) {
        frame->setObjectName(QString::fromLatin1(name));
        frame->parentWidget()->layout()->addWidget(frame);
        frame->hide();
        return frame;
    };
    frmOptionText = place(new TFrameOptionText(holder), "frmOptionText");
    frmOptionFlashText = place(new TFrameOptionFlashText(holder), "frmOptionFlashText");
    frmOptionClock = place(new TFrameOptionClock(holder), "frmOptionClock");
    frmOptionWatch = place(new TFrameOptionWatch(holder), "frmOptionWatch");
    frmOptionTiming = place(new TFrameOptionTiming(holder), "frmOptionTiming");
    frmOptionProgram = place(new TFrameOptionProgram(holder), "frmOptionProgram");
    frmOptionDynamicBackground = place(new TFrameOptionDynamicBackground(PanelRegionParams->PanelDynamicBackground),
                                       "frmOptionDynamicBackground");
    // This frame sits in a panel of its own and stays visible inside it. Showing or hiding
    // PanelDynamicBackground decides whether the user sees it.
    frmOptionDynamicBackground->show();
    frmOptionTempreture = place(new TFrameOptionTempreture(holder), "frmOptionTempreture");
    // The editor is passed in here, so buildOptionFrames has to run before this method.
    frmOptionPicture = place(new TFrameOptionPicture(m_rtfEditor, holder), "frmOptionPicture");
    frmOptionPicture->OnItemChange = [this](TPictureRegionInfo *region) { showPictureItem(region); };
    frmOptionText->OnLineBreakRefused = [this] { reportOneLineText(); };
    // The region is looked up when the text changes, not when the callback is set, so the edit
    // goes to the region selected at that moment.
    frmOptionText->OnChange = [this](const IRichTextEditor &editor) {
        if (TRegionInfo *region = selectedRegion())
            region->UpdateContent(&editor);
    };
}

// As high as the tallest node's groups need, so that none is cut; the
// preview keeps the rest.
void TMainForm::giveTheBottomPanelItsHeight()
{
    // The panel and frames may not have been made yet; there is nothing to measure then.
    if (!PanelRegionParams || !frmOptionText)
        return;
    // The scroll box draws its frame above and below the content, so its width counts twice.
    const int frame = 2 * ScrollBoxRegionParams->frameWidth();
    // These kinds are shown together with the display group, the others without it. The split has
    // to match hasEntry in ShowRegionProperties, or the height is measured for the wrong mix of
    // groups.
    const QList<QWidget *> withDisplay{frmOptionText, frmOptionFlashText, frmOptionPicture};
    const QList<QWidget *> alone{frmOptionClock, frmOptionWatch, frmOptionTiming, frmOptionTempreture,
                                 frmOptionProgram};
    const int needed = PanelRegionParams->HeightForFrames(withDisplay, alone) + frame;
    const int total = SplitterBottom->height() - SplitterBottom->handleWidth();
    // With a total of 600 and 250 needed, the preview gets 350 and the panel 250. With a total of
    // 200 the panel takes all 200 and the preview 0, never a negative size.
    SplitterBottom->setSizes({std::max(total - needed, 0), std::min(needed, total)});
}

// The program frame is left out, because ShowDisplay uses this list to set the colours of region
// frames. showOptionFrame adds it itself.
QList<TOptionFrame *> TMainForm::regionOptionFrames() const
{
    return {frmOptionText,   frmOptionFlashText,  frmOptionClock,  frmOptionWatch,
            frmOptionTiming, frmOptionTempreture, frmOptionPicture};
}

// At most one of these frames is visible afterwards; null hides them all.
void TMainForm::showOptionFrame(TOptionFrame *shown)
{
    QList<TOptionFrame *> frames = regionOptionFrames();
    frames.append(frmOptionProgram);
    for (TOptionFrame *frame : frames) {
        // The wanted frame is passed over, so one that is already visible is not hidden and shown
        // again.
        if (frame != shown)
            frame->hide();
    }
    if (shown)
        shown->show();
}

// Unbinds the frames but does not hide them. treeSelectionChanged calls this first, so that a
// frame holds no region or program of the node just left.
void TMainForm::releaseOptionFrames()
{
    frmOptionText->SetRegionInfo(nullptr);
    frmOptionFlashText->SetRegion(nullptr);
    frmOptionClock->SetRegion(nullptr);
    frmOptionWatch->SetRegion(nullptr);
    frmOptionTiming->Bind(nullptr);
    frmOptionTempreture->Bind(nullptr);
    frmOptionProgram->Bind(nullptr);
    frmOptionDynamicBackground->Bind(nullptr);
    frmOptionPicture->SetRegion(nullptr);
}

// The first matching type wins. If a region class is ever derived from another one listed here, it
// has to be tested before its base.
void TMainForm::bindRegionFrame(TRegionInfo *region)
{
    if (auto *text = dynamic_cast<TTextRegionInfo *>(region)) {
        showOptionFrame(frmOptionText);
        frmOptionText->SetRegionInfo(text);
    } else if (auto *flashText = dynamic_cast<TFlashTextRegionInfo *>(region)) {
        showOptionFrame(frmOptionFlashText);
        frmOptionFlashText->SetRegion(flashText);
    } else if (auto *clock = dynamic_cast<TClockRegionInfo *>(region)) {
        showOptionFrame(frmOptionClock);
        frmOptionClock->SetRegion(clock);
    } else if (auto *watch = dynamic_cast<TWatchRegionInfo *>(region)) {
        showOptionFrame(frmOptionWatch);
        frmOptionWatch->SetRegion(watch);
    } else if (auto *timing = dynamic_cast<TTimingRegionInfo *>(region)) {
        showOptionFrame(frmOptionTiming);
        frmOptionTiming->Bind(timing);
    } else if (auto *tempreture = dynamic_cast<TTempretureRegionInfo *>(region)) {
        showOptionFrame(frmOptionTempreture);
        frmOptionTempreture->Bind(tempreture);
    } else if (auto *picture = dynamic_cast<TPictureRegionInfo *>(region)) {
        showOptionFrame(frmOptionPicture);
        frmOptionPicture->SetRegion(picture);
        if (FOpenNewRtfOnShow) {
            // Cleared before the call is queued, so the editor opens once and not again at the
            // next selection.
            FOpenNewRtfOnShow = false;
            // After the selection has settled: the editor runs modally.
            QMetaObject::invokeMethod(frmOptionPicture, guarded([this] { frmOptionPicture->NewRtf(); }),
                                      Qt::QueuedConnection);
        }
    } else {
        // A kind without a frame, or null, leaves no option frame on show.
        showOptionFrame(nullptr);
    }
}

// --- property panel and preview --------------------------------------------

void TMainForm::buildOptionFrames()
{
    // Must run before createOptionFrames, which hands this editor to the picture frame. The form
    // is its parent and deletes it.
    m_rtfEditor = new TDlgRtfEditor(this);
    DlgRtfEditor = m_rtfEditor;
}

// The current item's entry effect, speed and stay time are the region's.
void TMainForm::showPictureItem(TPictureRegionInfo *region)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    // Without the guard, stepping to another item would write the first control's value back while
    // the others still show the previous item.
    FillGuard guard(FChangeHandlingOn, panel->editingControls());
    const TRegionDisplayInfo &display = region->DisplayInfo();
    panel->cmbDisplayMode->setCurrentIndex(display.GetDisplayMode());
    // Speed 1 is item 0 and speed 5 is item 4.
    panel->cmbSpeed->setCurrentIndex(display.GetSpeed() - 1);
    panel->edtDisplayDelay->setValue(display.GetStayTime());
}

void TMainForm::OpenPictureLibrary(int category, const QString &title)
{
    if (isPreviewing())
        return;
    // The category is cut to 8 bits here, while the item names below use the full number. It has
    // to lie between 0 and 255 for the two to agree.
    TDlgSystemResources browser(this, std::uint8_t(category));
    if (browser.exec() != QDialog::Accepted)
        return;
    // The pictures go into the picture-and-text region the user is working
    // on; only without one is a region made for them.
    if (dynamic_cast<TPictureRegionInfo *>(selectedRegion()) || AddRegion(rtPicture, true)) {
        // The items go in through the frame, so a region just made must already be selected and
        // bound to it. Title "Sea", category 2 and picture 7 give the name "Sea_2_7".
        for (int index : browser.SelectedIndexes())
            frmOptionPicture->AddLibraryItem(QStringLiteral("%1_%2_%3").arg(title).arg(category).arg(index));
    }
    showProjectTree();
}

// An index of -1 stands for no program or no region chosen.
void TMainForm::ShowDisplay(TLedFactory *display, int programIndex, int regionIndex, bool refresh)
{
    const TMonitorInfo &sign = display->MonitorInfo();
    // The shared filter follows the display shown; the preview itself draws
    // in the colours of each region's own display.
    GetColorFilter().applySettings(sign.ColorFilterSettings());
    FFrameMonitor->SetDisplay(display, programIndex, regionIndex, refresh);
    m_rtfEditor->SetColorType(sign.ColorMode());
    // Level 0 means no grey and level 1 means COLORG_32; any other level is taken as COLORG_256.
    m_rtfEditor->SetGrayed(TEasyColorGrayed(sign.GreyLevel() == 0 ? COLORG_NONE
                                            : sign.GreyLevel() == 1 ? COLORG_32
                                                                    : COLORG_256));
    // The colour lists offer what the sign can show.
    const auto grey = sign.GreyLevel() <= COLORG_256 ? TEasyColorGrayed(sign.GreyLevel()) : COLORG_NONE;
    // Hidden frames are set as well, so the one shown next already offers the right colours.
    for (TOptionFrame *frame : regionOptionFrames()) {
        frame->SetColorMode(sign.ColorMode());
        frame->SetColorGrayed(grey);
    }
}

void TMainForm::ShowDisplayInfo()
{
    if (!FCurrentLedFactory)
        return;
    const TMonitorInfo &sign = FCurrentLedFactory->MonitorInfo();
    PanelMonitorParams->txtCardModel->setText(sign.ControlCardInfo().Model());
    PanelMonitorParams->txtMonitorWidth->setText(QString::number(sign.Width));
    PanelMonitorParams->txtMonitorHeight->setText(QString::number(sign.Height));
    PanelMonitorParams->txtMonitorColorMode->setText(sign.GetColorModeName());
    const TCommunicationParameter &connection = sign.CommunicationParameter();
    PanelMonitorParams->txtMonitorConnectMode->setText(
        TLanguageHandler::Instance().GetProtocolName(int(connection.CommunicationType())));
    // The kind of connection decides both the label and the value: a port for a serial line, an
    // address otherwise. A serial line with no port chosen shows a text saying so instead of an
    // empty field.
    const bool serial = connection.CommunicationType() == TProtocolType::SerialPort;
    const bool noSerialPort = serial && connection.SerialPortParameter().PortName().isEmpty();
    PanelMonitorParams->lblMonitorConnectPort->setText(
        serial ? classText("lblMonitorConnectPort.Caption", "端口：")
               : classText("Messages.MonitorAddress", "地址："));
    PanelMonitorParams->txtMonitorConnectPort->setText(noSerialPort ? NoSerialPortText()
                                                                    : connection.GetAddressText());
}

void TMainForm::ShowNodePanels(TRegionInfo *region)
{
    // When nothing is current, the first display stands in and its panel is shown.
    QTreeWidgetItem *node = treeProgramList->currentItem();
    if (!node && treeProgramList->topLevelItemCount() > 0)
        node = treeProgramList->topLevelItem(0);
    TRegionPropertyPanel *panel = PanelRegionParams;
    switch (TProgramTreeNode::Level(node)) {
    case 1:
        ScrollBoxRegionParams->hide();
        PanelMonitorParams->show();
        frmOptionDynamicBackground->ImageLight->hide();
        break;
    // A program has no position or entry effect, so those groups are hidden. Its values are not
    // filled here; showProgramProperties does that.
    case 2:
        ScrollBoxRegionParams->show();
        PanelMonitorParams->hide();
        showOptionFrame(frmOptionProgram);
        panel->GroupBoxBaseInfo->hide();
        panel->GroupBoxDisplayInfo->hide();
        panel->GroupBoxFlashBorder->show();
        panel->PanelDynamicBackground->show();
        break;
    case 3: {
        // Covers only the switching of the panels. ShowRegionProperties sets a guard of its own
        // for the values.
        FillGuard guard(FChangeHandlingOn, panel->editingControls());
        ScrollBoxRegionParams->show();
        PanelMonitorParams->hide();
        panel->GroupBoxBaseInfo->show();
        panel->GroupBoxDisplayInfo->show();
    }
        // Without a region the groups are shown but keep the values they had.
        if (region)
            ShowRegionProperties(region);
        break;
    default:
        break;
    }
    // A display or program passes null, which clears the page number.
    ShowPageInfo(region);
}

// Also called from OnBaseInfoChange and after a geometry edit, so the fields show what the region
// really holds and not what was typed.
void TMainForm::showBaseInfo(TRegionInfo *region)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    FillGuard guard(FChangeHandlingOn, panel->editingControls());
    panel->edtRegionName->setText(region->GetName());
    panel->edtRegionX->setValue(region->GetX());
    panel->edtRegionY->setValue(region->GetY());
    panel->edtRegionWidth->setValue(region->GetWidth());
    panel->edtRegionHeight->setValue(region->GetHeight());
}

void TMainForm::ShowRegionProperties(TRegionInfo *region)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    FillGuard guard(FChangeHandlingOn, panel->editingControls());
    // The dynamic background belongs to programs, so it is taken away for a region.
    panel->PanelDynamicBackground->hide();
    frmOptionDynamicBackground->ImageLight->hide();
    // Sets a second guard inside this one; handling stays off until the outer guard ends.
    showBaseInfo(region);
    const TRegionDisplayInfo &display = region->DisplayInfo();
    panel->cmbDisplayMode->setCurrentIndex(display.GetDisplayMode());
    panel->cmbDisplayStyle->setCurrentIndex(display.GetDisplayStyle());
    panel->cmbSpeed->setCurrentIndex(display.GetSpeed() - 1);
    panel->edtDisplayDelay->setValue(display.GetStayTime());
    // Text, picture-and-text and flash text enter with an effect; the time
    // kinds show at once.
    const bool hasEntry = region->Kind == rtText || region->Kind == rtPicture || region->Kind == rtFlashText;
    panel->GroupBoxDisplayInfo->setVisible(hasEntry);
    // Flash text chooses its effect from the style list and the other kinds from the mode list, so
    // exactly one of the two is visible in the group.
    const bool flashText = region->Kind == rtFlashText;
    panel->lblDisplayMode->setVisible(!flashText);
    panel->cmbDisplayMode->setVisible(!flashText);
    panel->lblDisplayStyle->setVisible(flashText);
    panel->cmbDisplayStyle->setVisible(flashText);
    bindRegionFrame(region);
    // The border controls are shared by programs and regions. They are loaded on each selection,
    // so that they do not show the border of the node before.
    LoadFlashBorderControls(region->FlashBorder());
}

// Binds what releaseOptionFrames let go. Both frames work on the same program.
void TMainForm::showProgramProperties(TProgramInfo *program)
{
    frmOptionProgram->Bind(program);
    frmOptionDynamicBackground->Bind(program);
    LoadFlashBorderControls(program->FlashBorder());
}

void TMainForm::LoadFlashBorderControls(const TRegionFlashBorder &border)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    FillGuard guard(FChangeHandlingOn, panel->editingControls());
    // Kind 1 is one colour; every other value is shown as flashing colours.
    const bool oneColor = border.Kind() == 1;
    panel->optFlashBorderOneColor->setChecked(oneColor);
    panel->optFlashBorderFlashColor->setChecked(!oneColor);
    // The colour index counts within the list of its own kind. The other list goes to item 0,
    // because the number would mean a different entry there.
    panel->cmbFlashBorderOneColor->setCurrentIndex(oneColor ? border.ColorIndex() : 0);
    panel->cmbFlashBorderFlashColor->setCurrentIndex(oneColor ? 0 : border.ColorIndex());
    panel->chkFlashBorderEnabled->setChecked(border.Enabled());
    // Reads the check box and the radio button, so both have to be set before. Their signals are
    // blocked here, so nothing else would update the enabled state.
    enableFlashBorderControls();
    panel->cmbFlashBorderSpeed->setCurrentIndex(border.Speed() - 1);
    panel->cmbFlashBorderDirection->setCurrentIndex(border.Style());
}

// Takes the state from the controls and not from the model, so it serves both loading and a click
// that has not been written yet.
void TMainForm::enableFlashBorderControls()
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    const bool enabled = panel->chkFlashBorderEnabled->isChecked();
    const bool oneColor = panel->optFlashBorderOneColor->isChecked();
    panel->optFlashBorderOneColor->setEnabled(enabled);
    panel->optFlashBorderFlashColor->setEnabled(enabled);
    panel->cmbFlashBorderSpeed->setEnabled(enabled);
    panel->cmbFlashBorderDirection->setEnabled(enabled);
    // At most one colour list can be used: the one that fits the chosen kind, and neither when the
    // border is off.
    panel->cmbFlashBorderOneColor->setEnabled(enabled && oneColor);
    panel->cmbFlashBorderFlashColor->setEnabled(enabled && !oneColor);
}

void TMainForm::ShowPageInfo(TRegionInfo *region)
{
    // Width 0 closes the gap between the two page buttons when there is no region.
    if (!region) {
        LabelRegionPage->clear();
        PanelRegionPage->setFixedWidth(0);
        return;
    }
    // Only text and picture-and-text regions have pages to step through; the
    // other kinds show one, whatever their previews count (a flash-text
    // region counts the frames of its effect there).
    const bool paged = region->Kind == rtText || region->Kind == rtPicture;
    // The page is shown as stored: Page 2 with PageCount 5 reads "第2页 / 共5页". An unpaged kind
    // reads 1 of 1.
    LabelRegionPage->setText(classText("Messages.RegionPagesInfo", "第%d页 / 共%d页",
                                       {paged ? region->Page : 1, paged ? region->PageCount : 1}));
    // The 4 makes room for the layout's margins, 2 on the left and 2 on the right, so the text is
    // not cut.
    PanelRegionPage->setFixedWidth(LabelRegionPage->sizeHint().width() + 4);
}

// The border is part of the program or region it comes from, so the pointer must not be kept after
// that is removed. A display node, or no node, gives null.
TRegionFlashBorder *TMainForm::selectedFlashBorder() const
{
    QTreeWidgetItem *node = treeProgramList->currentItem();
    switch (TProgramTreeNode::Level(node)) {
    case 2:
        if (TProgramInfo *program = ProgramOfNode(node))
            return &program->FlashBorder();
        return nullptr;
    case 3:
        if (TRegionInfo *region = RegionOfNode(node))
            return &region->FlashBorder();
        return nullptr;
    default:
        return nullptr;
    }
}

void TMainForm::connectPropertyPanel()
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    // Ties each control to the same handler and passes the control along, since its tag is what
    // tells the options apart.
    auto handle = [this](QObject *control) {
        return guarded([this, control] { OnRegionOptionChangeExecute(control); });
    };
    // Sent on Enter or when the field loses the focus, not for each letter. It can come without
    // any change, which is why writeRegionOption compares the names.
    connect(panel->edtRegionName, &QLineEdit::editingFinished, this, handle(panel->edtRegionName));
    // These signals are also sent when code sets a value, which is why the loading methods need
    // the FillGuard.
    for (QSpinBox *spin : {panel->edtRegionX, panel->edtRegionY, panel->edtRegionWidth, panel->edtRegionHeight,
                           panel->edtDisplayDelay})
        connect(spin, &QSpinBox::valueChanged, this, handle(spin));
    // The border lists are a class of their own; the casts give the entries of this list one
    // common type.
    for (QComboBox *combo : {panel->cmbDisplayMode, panel->cmbDisplayStyle, panel->cmbClearMode, panel->cmbSpeed,
                             panel->cmbFlashBorderSpeed, panel->cmbFlashBorderDirection,
                             static_cast<QComboBox *>(panel->cmbFlashBorderOneColor),
                             static_cast<QComboBox *>(panel->cmbFlashBorderFlashColor)})
        connect(combo, &QComboBox::currentIndexChanged, this, handle(combo));
    // clicked comes from the user only; setChecked does not send it.
    connect(panel->chkFlashBorderEnabled, &QCheckBox::clicked, this, handle(panel->chkFlashBorderEnabled));
    connect(panel->optFlashBorderOneColor, &QRadioButton::clicked, this, handle(panel->optFlashBorderOneColor));
    connect(panel->optFlashBorderFlashColor, &QRadioButton::clicked, this, handle(panel->optFlashBorderFlashColor));
}

void TMainForm::OnRegionOptionChangeExecute(QObject *sender)
{
    const int tag = TRegionPropertyPanel::tagOf(sender);
    // Done before the check of FChangeHandlingOn, so the enabled state follows the controls even
    // when nothing may be written. The range test needs these tags to stay next to each other.
    if (tag >= TRegionPropertyPanel::tagFlashBorderEnabled && tag <= TRegionPropertyPanel::tagFlashBorderFlashColor)
        enableFlashBorderControls();
    if (!FChangeHandlingOn || !treeProgramList->currentItem())
        return;
    // Depends on the order of the tags: the region's own options run from tagName to
    // tagDisplayDelay, and other tags count as border options.
    if (tag >= TRegionPropertyPanel::tagName && tag <= TRegionPropertyPanel::tagDisplayDelay) {
        if (TRegionInfo *region = selectedRegion())
            writeRegionOption(region, tag, sender);
    } else if (TRegionFlashBorder *border = selectedFlashBorder()) {
        // The border may belong to a program or to a region, whichever is selected.
        writeFlashBorderOption(*border, tag);
    }
}

void TMainForm::writeRegionOption(TRegionInfo *region, int tag, QObject *sender)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    TRegionBaseInfo &base = region->BaseInfo();
    TRegionDisplayInfo &display = region->DisplayInfo();
    // These casts are unchecked, so a tag must belong to the right kind of control: a spin box for
    // position, size and stay time, a list for the others.
    auto spinValue = [sender] { return static_cast<QSpinBox *>(sender)->value(); };
    auto comboIndex = [sender] { return static_cast<QComboBox *>(sender)->currentIndex(); };
    // The setters keep the region inside its program and show what they
    // kept at once; a value they had to change is said, so that the typed
    // one is not lost silently.
    const bool geometry = tag >= TRegionPropertyPanel::tagX && tag <= TRegionPropertyPanel::tagHeight;
    // Read before the setter runs, because the region's change callback can put the kept value
    // into the same spin box and the typed one would be gone.
    const int typed = geometry ? spinValue() : 0;
    switch (tag) {
    case TRegionPropertyPanel::tagName: {
        const QString name = panel->edtRegionName->text();
        // A region keeps a name: an emptied field gets the old one back and the model is not
        // touched.
        if (name.isEmpty()) {
            FillGuard guard(FChangeHandlingOn, panel->editingControls());
            panel->edtRegionName->setText(region->GetName());
        } else if (name != region->GetName()) {
            {
                // The tree must not report this as a change of its own. Only the widget's signals
                // are blocked, so the new text is still drawn.
                const QSignalBlocker blocker(treeProgramList);
                treeProgramList->currentItem()->setText(0, name);
            }
            region->SetName(name);
        }
        break;
    }
    case TRegionPropertyPanel::tagX:
        base.SetX(spinValue());
        break;
    case TRegionPropertyPanel::tagY:
        base.SetY(spinValue());
        break;
    case TRegionPropertyPanel::tagWidth:
        base.SetWidth(spinValue());
        break;
    case TRegionPropertyPanel::tagHeight:
        base.SetHeight(spinValue());
        break;
    case TRegionPropertyPanel::tagDisplayMode:
        display.SetDisplayMode(comboIndex());
        break;
    case TRegionPropertyPanel::tagDisplayStyle:
        display.SetDisplayStyle(comboIndex());
        break;
    case TRegionPropertyPanel::tagClearMode:
        display.SetClearMode(comboIndex());
        break;
    case TRegionPropertyPanel::tagSpeed:
        // Item 0 is speed 1 and item 19 is speed 20.
        display.SetSpeed(comboIndex() + 1);
        break;
    case TRegionPropertyPanel::tagDisplayDelay:
        display.SetStayTime(spinValue());
        break;
    default:
        break;
    }
    if (geometry) {
        // If 300 is typed for X and the setter keeps 192, the field now shows 192 and the report
        // names both numbers. If 300 was kept, nothing is said.
        showBaseInfo(region);
        const int kept = static_cast<QSpinBox *>(sender)->value();
        if (kept != typed)
            reportAdjustedValue(tag, typed, kept);
    }
}

namespace {

// One row for each option whose value can be adjusted; the tag finds the row.
struct AdjustedValueText
{
    int tag;
    const char *key;
    // Holds two %d, filled with the typed value first and the kept one second. A translation under
    // the same key has to keep that order.
    const char *defaultText;
};

constexpr AdjustedValueText AdjustedValueTexts[] = {
    {TRegionPropertyPanel::tagX, "Messages.RegionXAdjusted", "X坐标%d超出显示屏，已改为%d。"},
    {TRegionPropertyPanel::tagY, "Messages.RegionYAdjusted", "Y坐标%d超出显示屏，已改为%d。"},
    {TRegionPropertyPanel::tagWidth, "Messages.RegionWidthAdjusted", "宽度%d超出显示屏，已改为%d。"},
    {TRegionPropertyPanel::tagHeight, "Messages.RegionHeightAdjusted", "高度%d超出显示屏，已改为%d。"},
};

} // namespace

void TMainForm::reportOneLineText()
{
    // Handed over as a function, so the wording is looked up when showStatusReport asks for it.
    showStatusReport(
        [this] {
            return classText("Messages.TextRegionOneLine", "字幕区域只显示一行文字，回车不会另起一行。");
        },
        Qt::blue);
}

void TMainForm::reportAdjustedValue(int tag, int typed, int kept)
{
    const auto *text = std::find_if(std::begin(AdjustedValueTexts), std::end(AdjustedValueTexts),
                                    [tag](const AdjustedValueText &entry) { return entry.tag == tag; });
    // A tag without a row is passed over silently, so a new geometry option needs a row of its own
    // to be reported.
    if (text == std::end(AdjustedValueTexts))
        return;
    // The function may be called after this method has ended. The numbers are copied, and text
    // points into the constant table, which lasts as long as the program.
    showStatusReport(
        [this, text, typed, kept] {
            return classText(text->key, text->defaultText, {typed, kept});
        },
        Qt::blue);
}

void TMainForm::writeFlashBorderOption(TRegionFlashBorder &border, int tag)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    // Needs a tag from the border range, since smaller ones would pass this test too; the caller
    // has already taken out the region options.
    if (tag <= TRegionPropertyPanel::tagFlashBorderFlashColor) {
        // The check box, the two kinds and the two colour lists are written together, because the
        // colour index means something only along with its kind.
        if (panel->chkFlashBorderEnabled->isChecked()) {
            const bool oneColor = panel->optFlashBorderOneColor->isChecked();
            border.SetKind(oneColor ? 1 : 2);
            border.SetColorIndex(oneColor ? panel->cmbFlashBorderOneColor->currentIndex()
                                          : panel->cmbFlashBorderFlashColor->currentIndex());
            border.SetEnabled(true);
        } else {
            // Only the switch is written; kind and colour stay in the model as they were.
            border.SetEnabled(false);
        }
    } else if (tag == TRegionPropertyPanel::tagFlashBorderSpeed) {
        border.SetSpeed(panel->cmbFlashBorderSpeed->currentIndex() + 1);
    } else if (tag == TRegionPropertyPanel::tagFlashBorderDirection) {
        border.SetStyle(panel->cmbFlashBorderDirection->currentIndex());
        // Follows the choice so that a name too long for the list can be read in full.
        panel->cmbFlashBorderDirection->setToolTip(panel->cmbFlashBorderDirection->currentText());
    }
}

void TMainForm::regionPageStep(int step)
{
    if (TRegionInfo *region = selectedRegion()) {
        // No range is checked here; stepping back from page 1 passes 0. The label is filled from
        // the region afterwards, so it shows the page SetPage left.
        region->SetPage(region->Page + step);
        ShowPageInfo(region);
    }
}

// Serves the four alignment buttons, each passing the method to call. The panel is not refreshed
// here; that is left to the OnBaseInfoChange callback set in connectRegion.
void TMainForm::alignRegion(void (TRegionInfo::*align)())
{
    if (TRegionInfo *region = selectedRegion())
        (region->*align)();
}
