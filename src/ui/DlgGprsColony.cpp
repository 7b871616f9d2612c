/*
 * Keeps groups of GPRS cards and runs commands on the ticked ones: sending displays, switching
 * screens, setting clocks and querying status. FCardGroups is loaded on construction, feeds the
 * rows, keeps their ticks and is saved on closing if FModified is set. Bundles go out through a
 * TSendFileThread, other commands through a SendProtocolHelper per card that answers in CardReply.
 * Sends and screen commands wait in a nested event loop, while the status query moves on from
 * reply to reply. FStop ends a run when the server cannot be reached; FIdle is false during a run
 * and blocks the panels and closing.
 */
#include "DlgGprsColony.h"

#include "ColonyManager.h"
#include "ColonyPostBinaryFilesInfo.h"
#include "DayCount.h"
#include "DlgColonyAddDevice.h"
#include "LanguageTranslator.h"
#include "DialogControls.h"
#include "MessageText.h"
#include "QvError.h"
#include "SendFileThread.h"
#include "SlotEdge.h"
#include "UiServices.h"
#include "uCommonFunctions.h"
#include "uDialogSend.h"
#include "uGprsColonySettingsInfo.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "uProtocolHelper.h"
#include "uQuorvelHelper.h"
#include "uSendProtocolHelper.h"
#include "uSystemConfigHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The card's server is the group's, its terminal id its own.
void takeGroupServer(TGprsParameterInfo &gprs, const QString &id)
{
    // Used when a card is made and again before its status query, so the query follows a later
    // change of the server settings.
    const GprsColonySettingsInfo &server = QuorvelHelper::GetGprsColonySettings();
    gprs.SetModemId(id);
    gprs.SetIp(server.Ip);
    gprs.SetPort(server.Port);
    gprs.SetAccount(server.Account);
    gprs.SetPassword(server.Password);
    gprs.SetEnableAuth(server.EnableAuthen);
}

// A sign of its own for one screen or clock command to a card.
std::unique_ptr<TMonitorInfo> commandSign(const TColonyCardInfo &card, std::uint8_t command, int screenState)
{
    // The command works on a sign made for it alone, so neither the project's displays nor the
    // card record are changed by it.
    auto sign = std::make_unique<TMonitorInfo>();
    sign->SetName(card.Id);
    sign->SecondName = card.Id;
    TCommunicationParameter &connection = sign->CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Gprs);
    connection.GprsParameter().Assign(card.GprsParameter());
    // This comes after Assign so that the card's Id replaces whatever id the copied parameters
    // hold. CardReply reads this modem id back to find the row.
    connection.GprsParameter().SetModemId(card.Id);
    // The time is read when this card's turn comes, not once for the whole run, so a slow card
    // does not make the next one's clock late.
    if (command == scSetDateTime)
        sign->DisplayInfo().SetCardDateTime(DayCount::fromDateTime(ModelClock::Now()));
    else
        sign->DisplayInfo().SetScreenState(std::uint8_t(screenState));
    return sign;
}

std::int32_t capacityOf(const TMonitorInfo &sign)
{
    // The 64-bit capacity has to fit a 32-bit field: -1 becomes 0, and 4294967296 becomes
    // 2147483647 instead of wrapping round to 0.
    return std::int32_t(std::clamp<std::int64_t>(sign.ControlCardInfo().Capacity(), 0,
                                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TDlgGprsColony::TDlgGprsColony(TLedFactoryList &project, QWidget *parent) : QDialog(parent), FProject(project)
{
    setObjectName(QStringLiteral("DlgGprsColony"));
    setWindowTitle(QStringLiteral("GPRS集群发送管理"));
    resize(900, 560);
    buildTopPanel();
    buildClientPanel();
    buildBottomPanel();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelTop);
    layout->addWidget(PanelClient, 1);
    layout->addWidget(PanelBottom);

    // This panel is in no layout. It floats over the others: resizeEvent centres it, and SetIdle
    // shows, hides and raises it.
    PanelProgress = Named(new QWidget(this), "PanelProgress");
    ProgressBar = Named(new QProgressBar(PanelProgress), "ProgressBar");
    auto *progressLayout = new QVBoxLayout(PanelProgress);
    progressLayout->addWidget(ProgressBar);
    PanelProgress->resize(360, 48);
    PanelProgress->hide();

    TLanguageTranslator().TranslateForm(this);
    buildPopupMenu();
    // Filling the group box fires its already connected change signal, which fills the card list.
    // The three panels must therefore exist before this call.
    loadCardGroups();
    // The master is picked from the project's displays, whether or not a card stands for them in a
    // group.
    cmbCloneScreens->addItems(displayNames());
    if (cmbCloneScreens->count() > 0)
        cmbCloneScreens->setCurrentIndex(0);
}

TDlgGprsColony::~TDlgGprsColony()
{
    // A command thread still running (the owner frees the window regardless)
    // is stopped; its reply, still queued for this window, goes with it.
    if (FHelper) {
        // CardReply sets FHelper to null first thing, so a helper found here has not had its reply
        // handled yet.
        FHelper->Cancel();
        delete FHelper.data();
    }
}

void TDlgGprsColony::buildTopPanel()
{
    PanelTop = Named(new QWidget(this), "PanelTop");
    LabelGroups = Named(new QLabel(QStringLiteral("群组："), PanelTop), "LabelGroups");
    cmbGroups = Named(new QComboBox(PanelTop), "cmbGroups");
    cmbGroups->setMinimumWidth(160);
    btnAddGroup = Named(new QPushButton(QStringLiteral("添加群组"), PanelTop), "btnAddGroup");
    btnDeleteGroup = Named(new QPushButton(QStringLiteral("删除群组"), PanelTop), "btnDeleteGroup");
    chkSelectAll = Named(new QCheckBox(QStringLiteral("全选"), PanelTop), "chkSelectAll");
    auto *row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LabelGroups);
    row->addWidget(cmbGroups);
    row->addWidget(btnAddGroup);
    row->addWidget(btnDeleteGroup);
    row->addStretch();
    row->addWidget(chkSelectAll);

    // This signal also fires when code changes the index. loadCardGroups and btnAddGroupClick rely
    // on that to refresh the list; btnDeleteGroupClick blocks it.
    connect(cmbGroups, &QComboBox::currentIndexChanged, this,
            SlotEdge::Guarded(this, &TDlgGprsColony::cmbGroupsChange));
    connect(btnAddGroup, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgGprsColony::btnAddGroupClick));
    connect(btnDeleteGroup, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgGprsColony::btnDeleteGroupClick));
    // clicked fires for a user's action and not for setChecked, so the state of the box can be set
    // in code without touching the ticks.
    connect(chkSelectAll, &QCheckBox::clicked, this, SlotEdge::Guarded(this, &TDlgGprsColony::chkSelectAllClick));
}

void TDlgGprsColony::buildClientPanel()
{
    PanelClient = Named(new QWidget(this), "PanelClient");
    ListViewCards = Named(new QTreeWidget(PanelClient), "ListViewCards");
    TColonyManager::SetUpList(ListViewCards);
    // Selection and ticks are two separate things here: selected rows are what edit and delete
    // work on, ticked rows are what the commands go to.
    ListViewCards->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewCards->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QVBoxLayout(PanelClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListViewCards);

    connect(ListViewCards, &QTreeWidget::itemChanged, this, SlotEdge::Guarded(this, &TDlgGprsColony::rowChanged));
    connect(ListViewCards, &QTreeWidget::itemDoubleClicked, this, SlotEdge::Guarded(this, [this] {
        // If the double click leaves no row selected, nothing happens; the edit handler on its own
        // would show a message asking for a selection.
        if (selectedRow())
            btnEditDeviceClick();
    }));
}

void TDlgGprsColony::buildBottomPanel()
{
    PanelBottom = Named(new QWidget(this), "PanelBottom");
    btnAddDevice = Named(new QPushButton(QStringLiteral("添加终端"), PanelBottom), "btnAddDevice");
    btnEditDevice = Named(new QPushButton(QStringLiteral("修改终端"), PanelBottom), "btnEditDevice");
    btnDeleteDevice = Named(new QPushButton(QStringLiteral("删除终端"), PanelBottom), "btnDeleteDevice");
    optRegularSend = Named(new QRadioButton(QStringLiteral("常规组发送"), PanelBottom), "optRegularSend");
    optCloneSend = Named(new QRadioButton(QStringLiteral("克隆组发送"), PanelBottom), "optCloneSend");
    optOpenScreen = Named(new QRadioButton(QStringLiteral("软件开机"), PanelBottom), "optOpenScreen");
    optCloseScreen = Named(new QRadioButton(QStringLiteral("软件关机"), PanelBottom), "optCloseScreen");
    optTiming = Named(new QRadioButton(QStringLiteral("校时"), PanelBottom), "optTiming");
    optQueryStatus = Named(new QRadioButton(QStringLiteral("查询状态"), PanelBottom), "optQueryStatus");
    // The six options share PanelBottom as parent and so exclude one another. With one checked
    // from the start, btnSendProtocolClick finds a command to run.
    optRegularSend->setChecked(true);
    LabelCloneScreens = Named(new QLabel(QStringLiteral("指定主屏幕："), PanelBottom), "LabelCloneScreens");
    cmbCloneScreens = Named(new QComboBox(PanelBottom), "cmbCloneScreens");
    cmbCloneScreens->setMinimumWidth(160);
    btnSendProtocol = Named(new QPushButton(QStringLiteral("执行命令"), PanelBottom), "btnSendProtocol");

    auto *devices = new QHBoxLayout;
    devices->addWidget(btnAddDevice);
    devices->addWidget(btnEditDevice);
    devices->addWidget(btnDeleteDevice);
    devices->addStretch();
    auto *commands = new QHBoxLayout;
    for (QRadioButton *option : {optRegularSend, optCloneSend, optOpenScreen, optCloseScreen, optTiming, optQueryStatus})
        commands->addWidget(option);
    commands->addStretch();
    auto *clone = new QHBoxLayout;
    clone->addWidget(LabelCloneScreens);
    clone->addWidget(cmbCloneScreens);
    clone->addStretch();
    clone->addWidget(btnSendProtocol);
    auto *layout = new QVBoxLayout(PanelBottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(devices);
    layout->addLayout(commands);
    layout->addLayout(clone);

    connect(btnAddDevice, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgGprsColony::btnAddDeviceClick));
    connect(btnEditDevice, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgGprsColony::btnEditDeviceClick));
    connect(btnDeleteDevice, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, &TDlgGprsColony::btnDeleteDeviceClick));
    connect(btnSendProtocol, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, &TDlgGprsColony::btnSendProtocolClick));
}

// The pop-up items carry the captions of the buttons they stand for, as
// translated; made after the translation for that reason.
void TDlgGprsColony::buildPopupMenu()
{
    PopupMenuListView = Named(new QMenu(this), "PopupMenuListView");
    // QAbstractButton is the common base of the push buttons and the radio buttons, so one helper
    // serves both kinds of entry.
    const auto item = [this](const char *name, QAbstractButton *button) {
        return Named(PopupMenuListView->addAction(button->text()), name);
    };
    mnuAddDevice = item("mnuAddDevice", btnAddDevice);
    mnuEditDevice = item("mnuEditDevice", btnEditDevice);
    mnuDeleteDevice = item("mnuDeleteDevice", btnDeleteDevice);
    PopupMenuListView->addSeparator();
    mnuRegularSend = item("mnuRegularSend", optRegularSend);
    mnuCloneSend = item("mnuCloneSend", optCloneSend);
    mnuOpenScreen = item("mnuOpenScreen", optOpenScreen);
    mnuCloseScreen = item("mnuCloseScreen", optCloseScreen);
    mnuTiming = item("mnuTiming", optTiming);
    mnuQueryStatus = item("mnuQueryStatus", optQueryStatus);

    connect(mnuAddDevice, &QAction::triggered, this, SlotEdge::Guarded(this, &TDlgGprsColony::btnAddDeviceClick));
    connect(mnuEditDevice, &QAction::triggered, this, SlotEdge::Guarded(this, &TDlgGprsColony::btnEditDeviceClick));
    connect(mnuDeleteDevice, &QAction::triggered, this, SlotEdge::Guarded(this, &TDlgGprsColony::btnDeleteDeviceClick));
    const std::pair<QAction *, QRadioButton *> commands[] = {
        {mnuRegularSend, optRegularSend}, {mnuCloneSend, optCloneSend}, {mnuOpenScreen, optOpenScreen},
        {mnuCloseScreen, optCloseScreen}, {mnuTiming, optTiming},       {mnuQueryStatus, optQueryStatus}};
    for (const auto &[action, option] : commands) {
        // The init-capture gives the lambda its own copy of the button pointer, which is still
        // good after the loop variable is gone.
        connect(action, &QAction::triggered, this, SlotEdge::Guarded(this, [this, option = option] {
            // The menu takes the same way as the button, so the checks in btnSendProtocolClick
            // apply to both. click() does nothing while the bottom panel is disabled.
            option->setChecked(true);
            btnSendProtocol->click();
        }));
    }
    connect(PopupMenuListView, &QMenu::aboutToShow, this, SlotEdge::Guarded(this, &TDlgGprsColony::popupMenuShow));
    connect(ListViewCards, &QWidget::customContextMenuRequested, this,
            SlotEdge::Guarded(this, [this](const QPoint &at) {
        // The position is relative to the viewport, not to the whole list; mapping it from the
        // list would be off by the height of the header. No menu opens while a command runs.
        if (FIdle)
            PopupMenuListView->popup(ListViewCards->viewport()->mapToGlobal(at));
    }));
}

void TDlgGprsColony::popupMenuShow()
{
    // Adding needs no row and the commands go by ticks, so edit and delete are the two entries
    // that depend on the selection.
    const bool rowSelected = selectedRow() != nullptr;
    mnuEditDevice->setEnabled(rowSelected);
    mnuDeleteDevice->setEnabled(rowSelected);
}

// The pseudo-group of every card takes the place of a stored group 0, or
// comes first.
void TDlgGprsColony::loadCardGroups()
{
    FCardGroups.Load();
    const TColonyCardGroupInfo everyCard{0, classText("Messages.AllScreens", "全部屏幕")};
    // Id 0 is the value that fillList and btnDeleteGroupClick test for, so there must be an entry
    // with it. Replacing a stored one in place gives it the translated name and leaves the order
    // of the other groups alone.
    const int stored = FCardGroups.IndexOfGroup(0);
    if (stored >= 0)
        FCardGroups.Groups[stored] = everyCard;
    else
        FCardGroups.Groups.insert(0, everyCard);
    // The box has the same order as FCardGroups.Groups. Box indexes are passed straight to
    // GroupIdAt, so whatever adds or removes a group must do it in both.
    cmbGroups->addItems(groupNames());
    cmbGroups->setCurrentIndex(0);
}

QStringList TDlgGprsColony::groupNames() const
{
    QStringList names;
    for (const TColonyCardGroupInfo &group : FCardGroups.Groups)
        names.append(group.Name);
    return names;
}

// --- the list ---

void TDlgGprsColony::cmbGroupsChange()
{
    // The index is -1 when the box has no current entry, and then there is no group to show.
    if (cmbGroups->currentIndex() >= 0)
        fillList();
}

// The cards of the selected group in card-list order, ticked as the user left
// them: a card keeps its tick in Selected.
void TDlgGprsColony::fillList()
{
    const std::int32_t groupId = FCardGroups.GroupIdAt(cmbGroups->currentIndex());
    // Without the flag, a change signal from a half-built row could be taken for the user clearing
    // its tick and overwrite the card's Selected.
    FFilling = true;
    ListViewCards->clear();
    for (const TColonyCardInfo *card : FCardGroups.Cards) {
        // Id 0 lets all cards through. For a group with id 3, a card with GroupId 3 gets a row and
        // one with GroupId 5 does not.
        if (groupId == 0 || card->GroupId == groupId)
            TColonyManager::AddCardRow(ListViewCards, *card, card->Selected != 0);
    }
    FFilling = false;
}

void TDlgGprsColony::chkSelectAllClick()
{
    // This reaches the rows now listed. Cards of groups not on view keep their ticks.
    const bool checked = chkSelectAll->isChecked();
    for (int i = 0; i < ListViewCards->topLevelItemCount(); ++i)
        TColonyManager::SetChecked(ListViewCards->topLevelItem(i), checked);
}

void TDlgGprsColony::rowChanged(QTreeWidgetItem *row, int column)
{
    if (FFilling || column != TColonyManager::colNumber)
        return;
    // The row carries no pointer to its card; the id text in the device column is the link between
    // them.
    TColonyCardInfo *card = cardOfRow(row);
    const std::int32_t selected = TColonyManager::IsChecked(row) ? 1 : 0;
    // A change signal that leaves the tick as it was must not set FModified, or closing would save
    // without need.
    if (!card || card->Selected == selected)
        return;
    // The ticks are kept with the cards for the next opening.
    card->Selected = selected;
    FModified = true;
}

QList<QTreeWidgetItem *> TDlgGprsColony::checkedRows() const
{
    // Commands go to ticked rows of the group on view, from top to bottom. A ticked card of
    // another group has no row and is left out.
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < ListViewCards->topLevelItemCount(); ++i) {
        if (TColonyManager::IsChecked(ListViewCards->topLevelItem(i)))
            rows.append(ListViewCards->topLevelItem(i));
    }
    return rows;
}

TColonyCardInfo *TDlgGprsColony::cardOfRow(const QTreeWidgetItem *row) const
{
    // Null comes back for a null row or an id without a card, and callers test for it. The pointer
    // refers to the record in FCardGroups and ends with it when the card is removed.
    return row ? FCardGroups.FindCardById(row->text(TColonyManager::colDeviceId)) : nullptr;
}

QTreeWidgetItem *TDlgGprsColony::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = ListViewCards->selectedItems();
    // Several rows can be selected at once; callers that need one get the first that Qt reports,
    // or null for none.
    return selected.isEmpty() ? nullptr : selected.first();
}

// --- the project ---

TLedFactory *TDlgGprsColony::findDisplay(const QString &name) const
{
    for (TLedFactory *display : FProject) {
        // Names are compared exactly, and with two displays of the same name the first in the
        // project is found.
        if (display->MonitorInfo().Name() == name)
            return display;
    }
    return nullptr;
}

QStringList TDlgGprsColony::displayNames() const
{
    QStringList names;
    for (const TLedFactory *display : FProject)
        names.append(display->MonitorInfo().Name());
    return names;
}

// A serial number another card has already is not this display's: a display
// copied from another keeps the original's.
QString TDlgGprsColony::serialNumberOf(const QString &displayName) const
{
    const TLedFactory *display = findDisplay(displayName);
    // A display that is not in the project gives an empty text, the same answer as a serial number
    // already taken.
    const QString serial = display ? display->MonitorInfo().SecondName : QString();
    return FCardGroups.FindCardById(serial) ? QString() : serial;
}

// --- groups ---

void TDlgGprsColony::btnAddGroupClick()
{
    // A name already taken brings the question up again; cancelling or blank input ends the loop
    // without a change.
    for (;;) {
        const std::optional<QString> answer = UiServices::instance().getText(
            this, classText("Messages.AddGroupCaption", "添加群组"),
            classText("Messages.AddGroupPrompt", "请输入群组名称："), QString());
        const QString name = answer.value_or(QString()).trimmed();
        if (name.isEmpty())
            return;
        // MatchFixedString alone ignores case. With the second flag "North" and "north" are
        // different names, and both may exist.
        if (cmbGroups->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
            warn(classText("Messages.AddGroupExists", "群组名称已存在！"));
            continue;
        }
        FCardGroups.AddGroup(name);
        cmbGroups->addItem(name);
        // Selecting the new entry fires the change signal, so the list switches to the new group
        // without a call here.
        cmbGroups->setCurrentIndex(cmbGroups->count() - 1);
        FModified = true;
        return;
    }
}

void TDlgGprsColony::btnDeleteGroupClick()
{
    const int index = cmbGroups->currentIndex();
    // The group of every card cannot go.
    if (index < 0 || FCardGroups.GroupIdAt(index) == 0)
        return;
    const QString question =
        classText("Messages.ConfDeleteGroupNamed", "确认要删除群组“%s”吗？", {cmbGroups->currentText()});
    if (ShowYesNoBox(this, question, windowTitle()) != UiServices::Yes)
        return;
    // The id is looked up by index while the group is still stored; the box entry goes afterwards
    // under the same index.
    FCardGroups.DeleteGroup(FCardGroups.GroupIdAt(index));
    // removeItem moves the current index by itself, which would refill the list halfway through.
    // With the signal blocked, fillList runs once, when the index is final.
    const QSignalBlocker blocker(cmbGroups);
    cmbGroups->removeItem(index);
    // The entry after the deleted one is selected, or the new last one. Of four entries, deleting
    // index 1 keeps index 1, and deleting index 3 gives min(3, 2) = 2.
    cmbGroups->setCurrentIndex(std::min(index, cmbGroups->count() - 1));
    fillList();
    FModified = true;
}

// --- devices ---

void TDlgGprsColony::btnAddDeviceClick()
{
    QStringList screens;
    for (const QString &name : displayNames()) {
        // Cards are matched to displays by name, so a display that already has a card of its name
        // is not offered again.
        if (!FCardGroups.FindCardByName(name))
            screens.append(name);
    }
    if (screens.isEmpty()) {
        warn(classText("Messages.NoScreen", "无屏幕可添加！"));
        return;
    }
    // The dialog gets a function instead of a fixed serial number because the number depends on
    // the screen the user picks in it.
    TDlgColonyAddDevice dialog(this, [this](const QString &name) { return serialNumberOf(name); });
    dialog.SetForNewCard(screens, groupNames(), cmbGroups->currentIndex());
    // The same dialog is run again after a refused id, without another SetForNewCard, so the user
    // can correct the id. Cancelling leaves the groups untouched.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (FCardGroups.FindCardById(dialog.DeviceId())) {
            warn(classText("Messages.DeviceIdExists", "终端ID已存在！"));
            continue;
        }
        if (!TGprsParameterInfo::IsValidModemId(dialog.DeviceId())) {
            warn(MessageText("Comm.GprsImeiError", "使用GPRS通讯时，设备ID必须是不超过15位的数字或字母。"));
            continue;
        }
        break;
    }
    std::unique_ptr<TColonyCardInfo> card = makeCard(dialog.DeviceId(), dialog.ScreenName(), dialog.GroupIndex());
    // AddCard takes over the card, and the row below is still built from this reference. That
    // relies on the list keeping the very object it is given.
    const TColonyCardInfo &added = *card;
    FCardGroups.AddCard(std::move(card));
    // The new row's own change signals are not a user's tick and must not reach rowChanged.
    FFilling = true;
    TColonyManager::AddCardRow(ListViewCards, added, added.Selected != 0);
    FFilling = false;
    FModified = true;
}

// A new card with what its display knows of it and the group's server.
std::unique_ptr<TColonyCardInfo> TDlgGprsColony::makeCard(const QString &id, const QString &screen,
                                                         int groupIndex) const
{
    auto card = std::make_unique<TColonyCardInfo>();
    card->Id = id;
    card->GroupId = FCardGroups.GroupIdAt(groupIndex);
    card->Name = screen;
    // The card gets size, model and the other values from its display at this moment. If no
    // display has the name, it is still made, with id, group, name, tick and server.
    if (const TLedFactory *display = findDisplay(screen)) {
        const TMonitorInfo &sign = display->MonitorInfo();
        card->Model = sign.ControlCardInfo().Model();
        card->Width = sign.Width;
        card->Height = sign.Height;
        card->ScanSetIndex = sign.ScanSetIndex();
        card->CommunicationType = std::int32_t(sign.CommunicationParameter().CommunicationType());
        // A level outside 0 … 15 stands for the automatic brightness.
        card->BrightValue = sign.DisplayInfo().AutoBrightness() ? -1 : sign.DisplayInfo().Brightness();
        card->IsTimingSwitchScreen = sign.DisplayInfo().TimedOnEnabled();
        card->Capcity = capacityOf(sign);
    }
    // A card added while select-all is ticked starts ticked, in line with the rows around it.
    card->Selected = chkSelectAll->isChecked() ? 1 : 0;
    takeGroupServer(card->GprsParameter(), id);
    return card;
}

void TDlgGprsColony::btnEditDeviceClick()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row) {
        inform(classText("Messages.NoItemSelected", "请选择终端！(鼠标点击所在行选择)"));
        return;
    }
    TColonyCardInfo *card = cardOfRow(row);
    if (!card)
        return;
    const int groupIndex = FCardGroups.FindGroupIndex(card->GroupId);
    TDlgColonyAddDevice dialog(this);
    // Id and name go into the dialog, but the group index is all that is read back: a card's group
    // is what can be changed here.
    dialog.SetForCard(card->Id, card->Name, groupNames(), groupIndex);
    // Choosing the same group or none counts as no change, so FModified stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.GroupIndex() == groupIndex || dialog.GroupIndex() < 0)
        return;
    card->GroupId = FCardGroups.GroupIdAt(dialog.GroupIndex());
    // In the view of all cards the row stays where it is. In the view of a single group the card
    // has just left it, so the list is built anew.
    if (FCardGroups.GroupIdAt(cmbGroups->currentIndex()) != 0)
        fillList();
    FModified = true;
}

void TDlgGprsColony::btnDeleteDeviceClick()
{
    if (ListViewCards->topLevelItemCount() == 0)
        return;
    // Delete goes by the selection and not by the ticks, and takes several rows at once.
    const QList<QTreeWidgetItem *> rows = ListViewCards->selectedItems();
    if (rows.isEmpty()) {
        inform(classText("Messages.NoItemSelected", "请选择终端！(鼠标点击所在行选择)"));
        return;
    }
    QStringList ids;
    for (const QTreeWidgetItem *row : rows)
        ids.append(row->text(TColonyManager::colDeviceId));
    const QString question =
        classText("Messages.ConfDeleteDevicesNamed", "确认要删除选择的终端（%s）吗？", {ids.join(QStringLiteral(", "))});
    if (ShowYesNoBox(this, question, windowTitle()) != UiServices::Yes)
        return;
    for (QTreeWidgetItem *row : rows) {
        // The id must be read before the row is deleted. Deleting an item takes it out of the
        // tree, and the loop is not disturbed because rows is a separate list of pointers.
        FCardGroups.RemoveCard(row->text(TColonyManager::colDeviceId));
        delete row;
    }
    FModified = true;
}

// --- commands ---

void TDlgGprsColony::btnSendProtocolClick()
{
    // Both checks come before the status columns are cleared, so a refused command leaves the
    // results of the last one on view.
    if (checkedRows().isEmpty()) {
        inform(classText("Messages.NoItemChecked", "请选择终端！(使用选择框选择)"));
        return;
    }
    if (QuorvelHelper::GetGprsColonySettings().Ip.trimmed().isEmpty()) {
        warn(classText("Messages.NoColonyServer",
                       "没有设置集群服务器的地址：请先在“集群”菜单的“服务器配置”中填写服务器的IP和端口。"));
        return;
    }
    // A stop left over from an earlier run would end this one after its first card.
    FStop = false;
    // The online state of an earlier query is stale once another command runs.
    for (int i = 0; i < ListViewCards->topLevelItemCount(); ++i) {
        ListViewCards->topLevelItem(i)->setText(TColonyManager::colOperation, QString());
        ListViewCards->topLevelItem(i)->setText(TColonyManager::colOnline, QString());
    }
    // On and off share the command scScreenOn and differ in the state put into the sign, 1 or 0.
    // For the clock command the state is not used.
    if (optRegularSend->isChecked())
        regularSend();
    else if (optCloneSend->isChecked())
        cloneSend();
    else if (optOpenScreen->isChecked())
        sendScreenCommand(scScreenOn, 1);
    else if (optCloseScreen->isChecked())
        sendScreenCommand(scScreenOn, 0);
    else if (optTiming->isChecked())
        sendScreenCommand(scSetDateTime, 0);
    else if (optQueryStatus->isChecked())
        startStatusQuery();
}

// Every card gets its own display. All bundles are built before the first is
// sent: a card whose content does not fit stops the group before anything goes.
void TDlgGprsColony::regularSend()
{
    QList<TLedFactory *> displays;
    for (const QTreeWidgetItem *row : checkedRows()) {
        // A ticked card whose name matches no display has nothing to send and is passed over. The
        // warning comes when this leaves no display at all.
        if (TLedFactory *display = findDisplay(row->text(TColonyManager::colName)))
            displays.append(display);
    }
    if (displays.isEmpty()) {
        warn(MessageText("Comm.PromptSelectColonyCommandItem", "请选择需要执行命令的条目。"));
        return;
    }
    // The copies are declared before the group, so they are destroyed after the bundles that were
    // built from them.
    std::vector<std::unique_ptr<TLedFactory>> copies;
    TColonyPostBinaryFilesByGroupInfo group;
    for (TLedFactory *display : displays) {
        const TColonyCardInfo *card = FCardGroups.FindCardByName(display->MonitorInfo().Name());
        if (!card)
            continue;
        std::unique_ptr<TLedFactory> copy = MakeColonyDisplayCopy(*display);
        // The id goes into the project's own display as well as into the copy. cloneSend compares
        // it with the card ids to recognise the master's own card.
        display->MonitorInfo().SecondName = card->Id;
        copy->MonitorInfo().SecondName = card->Id;
        std::unique_ptr<TColonyPostBinaryFilesInfo> bundle = buildBundle(*copy, *card, {card->Id});
        // The window is not locked yet, so a plain return is enough; buildBundle has already told
        // the reason.
        if (!bundle)
            return;
        group.Bundles.push_back(std::move(bundle));
        copies.push_back(std::move(copy));
    }
    QStringList leftOut;
    for (const std::unique_ptr<TColonyPostBinaryFilesInfo> &bundle : group.Bundles) {
        // Several bundles can leave out a program of the same name; it is listed once in the
        // message.
        for (const QString &program : bundle->LeftOutBackgrounds) {
            if (!leftOut.contains(program))
                leftOut.append(program);
        }
    }
    TellBackgroundsLeftOut(this, leftOut);
    // The lock starts here, and from now on the way out must go through finishCommand, or the
    // panels would stay disabled.
    SetIdle(false);
    ProgressBar->setRange(0, int(group.Bundles.size()));
    for (const std::unique_ptr<TColonyPostBinaryFilesInfo> &bundle : group.Bundles) {
        sendBundle(*bundle);
        // SendEnd may have set the flag while sendBundle was waiting. The break comes before
        // stepProgress, so the bar does not count a card that was not reached.
        if (FStop)
            break;
        stepProgress();
    }
    finishCommand();
}

// Every ticked card gets a copy of the master display, fitted to its size.
void TDlgGprsColony::cloneSend()
{
    const TLedFactory *master = findDisplay(cmbCloneScreens->currentText());
    if (!master) {
        warn(MessageText("Comm.PromptSelectColonyCommandItem", "请选择需要执行命令的条目。"));
        return;
    }
    if (!IsCloneMaster(*master)) {
        warn(MessageText("Comm.PromptColonyCloneOnlyOneRegion",
                         "在子屏自适应主屏模式下，只能创建一个图文区域，而且区域大小必须为屏幕可用的最大尺寸。"));
        return;
    }
    // The ids are copied as text first. All of them go into each card's bundle, while regularSend
    // names just the one card.
    QStringList ids;
    for (const QTreeWidgetItem *row : checkedRows())
        ids.append(row->text(TColonyManager::colDeviceId));
    SetIdle(false);
    ProgressBar->setRange(0, int(ids.size()));
    // The cards share the master's programs: a background left out is told once.
    bool leftOutTold = false;
    for (const QString &id : ids) {
        const TColonyCardInfo *card = FCardGroups.FindCardById(id);
        if (!card)
            break;
        std::unique_ptr<TLedFactory> copy = MakeColonyDisplayCopy(*master);
        TMonitorInfo &sign = copy->MonitorInfo();
        sign.SecondName = id;
        sign.SetScanSetIndex(card->ScanSetIndex);
        // The master's own card keeps the master's size; a card that has not
        // reported a size does too.
        const bool otherSize = card->Width != sign.Width || card->Height != sign.Height;
        // With a master of 128 x 32, a card of 64 x 32 gets a copy set to 64 x 32 and refitted,
        // and a card recorded as 0 x 0 gets the copy at 128 x 32. The size must be set before
        // FitToDisplay, which takes no size of its own.
        if (id != master->MonitorInfo().SecondName && otherSize && card->Width > 0 && card->Height > 0) {
            sign.Width = card->Width;
            sign.Height = card->Height;
            copy->FitToDisplay();
        }
        const std::unique_ptr<TColonyPostBinaryFilesInfo> bundle = buildBundle(*copy, *card, ids);
        // This breaks instead of returning because the window is already locked and finishCommand
        // has to run. Cards served before this one have their content already.
        if (!bundle)
            break;
        if (!leftOutTold && !bundle->LeftOutBackgrounds.isEmpty()) {
            TellBackgroundsLeftOut(this, bundle->LeftOutBackgrounds);
            leftOutTold = true;
        }
        sendBundle(*bundle);
        if (FStop)
            break;
        stepProgress();
    }
    finishCommand();
}

// The card's files; null when they cannot be made, which its row and a
// warning say.
std::unique_ptr<TColonyPostBinaryFilesInfo> TDlgGprsColony::buildBundle(TLedFactory &copy, const TColonyCardInfo &card,
                                                                       const QStringList &cardIds)
{
    // Failures in Build come as exceptions. They end here as a null result, so the callers can
    // leave by their normal path and unlock the window.
    try {
        return TColonyPostBinaryFilesInfo::Build(copy, card, cardIds);
    } catch (...) {
        // The text has to be taken inside the handler, while there is a current exception to
        // describe.
        const QString reason = DescribeCurrentException();
        CardText(card.Id, reason);
        warn(reason);
        return nullptr;
    }
}

// Runs the bundle's worker and waits for it, handling its messages meanwhile.
void TDlgGprsColony::sendBundle(const TColonyPostBinaryFilesInfo &bundle)
{
    TSendFileThread worker(bundle);
    connect(&worker, &TSendFileThread::cardStatus, this, SlotEdge::Guarded(this, &TDlgGprsColony::CardText));
    connect(&worker, &TSendFileThread::serverUnreachable, this, SlotEdge::Guarded(this, &TDlgGprsColony::SendEnd));
    QEventLoop loop;
    // finished is emitted in the worker's thread and reaches the loop as a queued call, so a
    // worker that is done before exec starts still ends the loop.
    connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker.start();
    loop.exec();
}

void TDlgGprsColony::sendScreenCommand(std::uint8_t command, int screenState)
{
    const QList<QTreeWidgetItem *> rows = checkedRows();
    // The locked panels keep the user from deleting rows or cards during the nested loops below,
    // which matters because rows holds plain pointers.
    SetIdle(false);
    ProgressBar->setRange(0, int(rows.size()));
    for (const QTreeWidgetItem *row : rows) {
        const TColonyCardInfo *card = cardOfRow(row);
        if (!card)
            continue;
        CardText(card->Id, classText("Messages.SendStatusSending", "发送中"));
        // The sign must live until the reply is handled, since CardReply reads the modem id
        // through a pointer to it. It is freed at the end of this pass, after exec has returned.
        const std::unique_ptr<TMonitorInfo> sign = commandSign(*card, command, screenState);
        QEventLoop loop;
        // CardReply ends the wait through this pointer, so it is set before the thread starts.
        FWaitLoop = &loop;
        runCommandThread(new SendProtocolHelper(sign.get(), command));
        loop.exec();
        // The loop object is gone after this pass; null tells CardReply that nobody is waiting.
        FWaitLoop = nullptr;
        if (FStop)
            break;
        stepProgress();
    }
    finishCommand();
}

void TDlgGprsColony::startStatusQuery()
{
    // The query has no loop of its own. This position is its whole state between replies, and
    // CardReply moves it on.
    FQueryPosition = 0;
    for (int i = 0; i < ListViewCards->topLevelItemCount(); ++i)
        ListViewCards->topLevelItem(i)->setText(TColonyManager::colOnline, QString());
    queryNextCard();
}

// One card after another, each started by the reply to the one before.
void TDlgGprsColony::queryNextCard()
{
    // The position stays on the row being asked until its reply is in. With rows 0 and 2 ticked,
    // row 0 is asked, the reply moves the position to 1, and the loop passes over 1 to ask row 2.
    for (; FQueryPosition < ListViewCards->topLevelItemCount(); ++FQueryPosition) {
        QTreeWidgetItem *row = ListViewCards->topLevelItem(FQueryPosition);
        if (!TColonyManager::IsChecked(row))
            continue;
        TColonyCardInfo *card = cardOfRow(row);
        if (!card)
            continue;
        SetIdle(false);
        takeGroupServer(card->GprsParameter(), card->Id);
        SendProtocolArgs args;
        args.Kind = TProtocolType::Gprs;
        // The request points into the card record itself, so the card must stay in place until the
        // reply. The lock set above keeps it from being deleted.
        args.Parameters = &card->GprsParameter();
        runCommandThread(new SendProtocolHelper(nullptr, scQueryGprsStatus, args));
        return;
    }
    // Reached when no ticked row is left, which is how a query that ran through to the end unlocks
    // the window.
    SetIdle(true);
}

// The reply comes back as a queued call: it is evaluated on this thread.
void TDlgGprsColony::runCommandThread(SendProtocolHelper *helper)
{
    helper->ReplyTo(this, [this](std::uint8_t command, const TProtocolResult &result) { CardReply(command, result); });
    // Set before the start, so the destructor can find and stop the thread from its first moment
    // on.
    FHelper = helper;
    helper->start();
}

void TDlgGprsColony::finishCommand()
{
    // The window is unlocked before the warning opens. However many cards were still waiting, a
    // lost server is reported once.
    SetIdle(true);
    if (FStop)
        warn(MessageText("Comm.ConnectColonyServerFail", "无法连接集群服务器。"));
}

// --- the workers' messages ---

void TDlgGprsColony::CardText(const QString &cardId, const QString &text)
{
    for (int i = 0; i < ListViewCards->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListViewCards->topLevelItem(i);
        if (row->text(TColonyManager::colDeviceId) == cardId)
            row->setText(TColonyManager::colOperation, text);
    }
}

void TDlgGprsColony::SendEnd()
{
    // This just leaves a mark: the worker is not stopped here, and the send loops look at the flag
    // after sendBundle returns.
    FStop = true;
}

void TDlgGprsColony::CardReply(std::uint8_t command, const TProtocolResult &result)
{
    // Cleared first, because queryNextCard further down may already put the next helper here.
    FHelper = nullptr;
    const bool query = command == scQueryGprsStatus;
    // A query is started without a sign, so its card is known by the row position. Other commands
    // are traced through the sign in the reply's context.
    QTreeWidgetItem *queryRow = query ? ListViewCards->topLevelItem(FQueryPosition) : nullptr;
    QString cardId;
    if (query) {
        cardId = queryRow ? queryRow->text(TColonyManager::colDeviceId) : QString();
    } else if (!result.Context.empty()) {
        // The pointer form of any_cast gives null for another type instead of throwing, and the
        // card id then stays empty.
        if (const auto *sign = std::any_cast<TMonitorInfo *>(&result.Context.front()))
            cardId = (*sign)->CommunicationParameter().GprsParameter().ModemId();
    }
    const QString offline = classText("Messages.StatusOffline", "不在线");

    if (result.Status == rcSuccess) {
        if (!query) {
            CardText(cardId, classText("Messages.SendStatusSuccess", "成功"));
        } else if (TColonyCardInfo *card = cardOfRow(queryRow)) {
            // The card has answered, so it is marked online before its text is parsed; a text that
            // fails to parse does not change that.
            queryRow->setText(TColonyManager::colOnline, classText("Messages.StatusOnline", "在线"));
            // A reply that does not parse marks this card; the others still go.
            try {
                card->ParseStatusText(ProtocolHelper::BytesToText(result.Payload));
                TColonyManager::UpdateCardRow(queryRow, *card);
            } catch (...) {
                const QString reason = DescribeCurrentException();
                queryRow->setText(TColonyManager::colOperation, reason);
            }
        }
    } else if (result.Status == rcConnectFail) {
        CardText(cardId, TColonyManager::FailureOutcome(result));
        // Without the server the remaining cards would fail as well, so the run ends. A query has
        // to finish here itself; a screen command finishes in sendScreenCommand once its loop is
        // released below.
        FStop = true;
        if (query) {
            finishCommand();
            return;
        }
    } else {
        // This failure concerns one card, and the run goes on with the next. queryRow is null for
        // screen and clock commands, so their online column is left alone.
        CardText(cardId, TColonyManager::FailureOutcome(result));
        if (queryRow)
            queryRow->setText(TColonyManager::colOnline, offline);
    }

    if (query) {
        ++FQueryPosition;
        queryNextCard();
    } else if (FWaitLoop) {
        FWaitLoop->quit();
    }
}

// --- state ---

void TDlgGprsColony::done(int result)
{
    // QDialog brings OK, Escape and the close button here. Closing during a run is refused because
    // the nested loops still use this window and its rows.
    if (!FIdle)
        return;
    if (FModified && !saveCardGroups())
        return;
    QDialog::done(result);
}

bool TDlgGprsColony::saveCardGroups()
{
    try {
        TSystemConfigHandler::Instance().SaveGprsColonyCardGroups(FCardGroups);
    } catch (...) {
        const QString reason = DescribeCurrentException();
        // Kept open with the changes unless the user gives them up: a disk
        // that stays full or read-only must not hold the window for ever.
        const QString question = TSystemConfigHandler::SaveFailureText(reason) + QStringLiteral("\n")
                                 + classText("Messages.CloseWithoutSaving", "不保存修改，关闭窗口吗？");
        // Answering no keeps FModified set, so the next attempt to close tries to save again.
        // Answering yes drops the changes.
        if (ShowYesNoBox(this, question, windowTitle()) != UiServices::Yes)
            return false;
    }
    FModified = false;
    return true;
}

void TDlgGprsColony::SetIdle(bool idle)
{
    FIdle = idle;
    for (QWidget *panel : {PanelTop, PanelClient, PanelBottom})
        panel->setEnabled(idle);
    // The bar goes back to 0 at the start of a run and not at its end. A query calls this for each
    // card and does not step the bar, so it stays at 0.
    if (!idle)
        ProgressBar->setValue(0);
    PanelProgress->setVisible(!idle);
    // The panel overlaps its siblings and would be hidden behind them if it were not on top.
    PanelProgress->raise();
}

void TDlgGprsColony::stepProgress()
{
    // The range was set to the number of cards or bundles, so one step per finished item fills the
    // bar exactly at the last one.
    ProgressBar->setValue(ProgressBar->value() + 1);
}

void TDlgGprsColony::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A window of 900 x 560 puts the 360 x 48 panel at (270, 256). Qt holds back the resize event
    // of a hidden window until it is shown, so the panel exists by the time this runs.
    PanelProgress->move((width() - PanelProgress->width()) / 2, (height() - PanelProgress->height()) / 2);
}

QString TDlgGprsColony::classText(const char *key, const char *defaultText, const QVariantList &args) const
{
    // The keys used in this class are looked up in the section named after it, with the given
    // default text alongside.
    return SectionText("TDlgGprsColony", key, defaultText, args);
}

void TDlgGprsColony::warn(const QString &text)
{
    ShowWarningBox(this, text, windowTitle());
}

void TDlgGprsColony::inform(const QString &text)
{
    ShowInformationBox(this, text, windowTitle());
}
