/*
 * Edits the project tree and the model behind it: displays hold programs, programs hold regions,
 * and each of these has a tree node. An addition first finds its target node, asks the card
 * model's limits, then builds node and object and links them through the node's Data, a one-based
 * position in the owning list. The tree's signals are blocked while the two sides disagree, and
 * selecting the new node comes last, when both are complete. Deleting runs the other way: views
 * let go of the object, the model drops it, the siblings' Data close the gap, and then the node
 * goes. Copy and paste share FCopiedNode, a plain pointer into the tree.
 */
#include "main.h"

#include "dlgMonitorSetting.h"
#include "FreePlace.h"
#include "LanguageHandler.h"
#include "QvError.h"
#include "mainShared.h"
#include "uCardModelInfo.h"
#include "uFrameMonitor.h"
#include "uFrameOptionDynamicBackground.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uSerialPortProcessor.h"
#include "uTimerRegionInfo.h"
#include "uSystemConfigHandler.h"
#include "RegionKindRegistry.h"
#include "MessageText.h"

#include <QAction>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <optional>

using MainFormDetail::u;

namespace {

// Upper bounds for a display made without the dialog; AddDisplay lowers them to what the card
// model can drive.
constexpr int DefaultDisplayWidth = 1024;
constexpr int DefaultDisplayHeight = 128;

// AddRegion finds an entry by using the kind as the array index, so an entry's position must equal
// its kind's value. The %d in a template takes the number that makes the name unique.
struct RegionKindCommand
{
    int kind;
    const char *nameKey;
    const char *nameDefault;
};

// Name templates of the region kinds, in RegionType order.
constexpr RegionKindCommand RegionKinds[] = {
    {rtText, "Messages.RegionNameText", "字幕%d"},
    {rtPicture, "Messages.RegionNamePicture", "图文%d"},
    {rtClock, "Messages.RegionNameClock", "时钟%d"},
    {rtWatch, "Messages.RegionNameWatch", "表盘%d"},
    {rtFlashText, "Messages.RegionNameFlashText", "炫动字%d"},
    {rtTiming, "Messages.RegionNameTiming", "计时%d"},
    {rtTempreture, "Messages.RegionNameTempreture", "温度%d"},
};

} // namespace

// --- naming and limits -----------------------------------------------------

QString TMainForm::MakeUniqueName(const QString &nameTemplate, int number, const QTreeWidgetItem *parent) const
{
    return MakeUniqueNodeName(treeProgramList, parent, nameTemplate, number);
}

// A null parent means the top level of the tree, which is how displays are named.
QString TMainForm::MakeCopyName(const QString &base, const QTreeWidgetItem *parent) const
{
    return MakeCopyNodeName(treeProgramList, parent, classText("Messages.CloneAddText", "复件"),
                            base);
}

namespace {

// Gives a default-built record for a null display, so the result can be queried without a check.
TCardModelInfo cardModelOf(const TLedFactory *display)
{
    return display ? display->MonitorInfo().GetCardModelInfo() : TCardModelInfo();
}

} // namespace

// `count` is the number about to be added. Without a display there is no limit to break and the
// answer is true, so callers that need a display must test for it themselves. A refusal has
// already been reported to the user when false comes back.
bool TMainForm::CanAddPrograms(TLedFactory *display, int count)
{
    if (!display || !display->IsProgramLimitExceeded(count))
        return true;
    warn(classText("Messages.MaxProgramCountInfo", "最大支持%d个节目！", {cardModelOf(display).MaxPrograms()}));
    return false;
}

// `program` must not be null: it is dereferenced at once, and the callers test it first. A count
// of 0 asks whether the regions already there fit, as pasteProgram does.
bool TMainForm::CanAddRegions(TProgramInfo *program, int count)
{
    TLedFactory *display = program->Display;
    if (!display || !display->IsRegionLimitExceeded(*program, count))
        return true;
    warn(classText("Messages.MaxRegionCountInfo", "最大支持%d个区域！", {cardModelOf(display).MaxRegions()}));
    return false;
}

// Same contract as CanAddRegions, but for one kind of region. The limit for the message comes back
// through maxCount.
bool TMainForm::CanAddRegionsOfKind(TProgramInfo *program, int kind, int count)
{
    TLedFactory *display = program->Display;
    int maxCount = 0;
    if (!display || !display->IsRegionKindLimitExceeded(*program, kind, count, maxCount))
        return true;
    warn(classText("Messages.MaxRegionDetailCountInfo", "该区域最大支持%d个！", {maxCount}));
    return false;
}

// Without a current display there is no card model to allow anything: the
// actions must not keep what the last display's model allowed.
void TMainForm::EnableAddActions()
{
    const std::optional<TCardModelInfo> record =
        FCurrentLedFactory ? std::optional(cardModelOf(FCurrentLedFactory)) : std::nullopt;
    // Takes the permission to ask for as a member function pointer. The test of `record` must
    // stand first: the record is dereferenced only when there is one, and without it each action
    // is disabled.
    const auto allows = [&record](bool (TCardModelInfo::*allowed)() const) {
        return record && ((*record).*allowed)();
    };
    ActionAddAmimateBackground->setEnabled(allows(&TCardModelInfo::AllowDynamicBackground));
    frmOptionDynamicBackground->setEnabled(allows(&TCardModelInfo::AllowDynamicBackground));
    ActionAddText->setEnabled(allows(&TCardModelInfo::AllowText));
    ActionAddPicture->setEnabled(allows(&TCardModelInfo::AllowPicture));
    ActionAddFlashText->setEnabled(allows(&TCardModelInfo::AllowFlashText));
    ActionAddClock->setEnabled(allows(&TCardModelInfo::AllowClock));
    ActionAddWatch->setEnabled(allows(&TCardModelInfo::AllowWatch));
}

// --- adding ----------------------------------------------------------------

TProgramTreeNode *TMainForm::AddDisplay(bool useDefaults, bool select)
{
    showProjectTree();
    const int count = FLedFactoryList->count();
    // Numbering starts one past the present count: with two displays the first number tried is 3.
    const QString name =
        MakeUniqueName(classText("Messages.MonitorName", "显示屏%d"), count + 1, nullptr);
    MonitorSettings values = MonitorSettings::of(TMonitorInfo());
    TCardModelInfo record;
    // The default path takes the first card model and shows no dialog. A model with a maximum
    // width of 512 and height of 256 gives a display of 512 by 128.
    if (useDefaults) {
        m_cardModels->GetCardModelByIndex(0, record);
        values.Width = std::min(DefaultDisplayWidth, record.MaxWidth());
        values.Height = std::min(DefaultDisplayHeight, record.MaxHeight());
        values.ScanSetIndex = 0;
        values.AdvancedVisible = false;
    } else if (!askNewDisplayParameters(name, values, record)) {
        // Neither node nor display exists yet, so a cancelled dialog leaves the project as it was.
        return nullptr;
    }

    auto *node = new TProgramTreeNode(name, TProgramTreeNode::imDisplay);
    {
        // The node has no display behind it until further down, so nobody may be told of it yet.
        const QSignalBlocker blocker(treeProgramList);
        treeProgramList->addTopLevelItem(node);
    }
    auto created = std::make_unique<TLedFactory>();
    // Id counts from zero and Data from one: the third display gets Id 2 here and Data 3 below.
    created->Id = count;
    // The list takes ownership and `created` is empty afterwards; only the returned pointer may be
    // used from here on.
    TLedFactory *display = FLedFactoryList->add(std::move(created));
    display->Node = node;
    TMonitorInfo &sign = display->MonitorInfo();
    sign.SetName(name);
    // A port this machine has, or none: a name from another system would
    // only fail when the card is first reached.
    QStringList ports;
    GetSerialPortNames(ports);
    // value(0) yields an empty string when the list is empty, where at(0) would be out of range.
    sign.CommunicationParameter().SerialPortParameter().SetPortName(ports.value(0));
    sign.Width = values.Width;
    sign.Height = values.Height;
    sign.SetColorMode(std::uint8_t(values.ColorMode));
    sign.SetGreyLevel(std::uint8_t(values.GreyLevel));
    TControlCardInfo &card = sign.ControlCardInfo();
    // The card's description is copied from the chosen model's record, while size, colour mode and
    // tuning come from `values`.
    card.SetModel(GetCardModelName(record));
    card.SetColorCount(record.ColorCount());
    card.SetGreyLevel(record.GreyCode());
    card.SetCapacity(record.capacityBytes());
    sign.SetScanSetIndex(values.ScanSetIndex);
    // A new sign's tuning values are the defaults unless the dialog set them.
    sign.SetThreshold(values.Threshold);
    sign.DotFrequency = values.DotFrequency;
    sign.LineBlanking = values.LineBlanking;
    sign.InterlaceControl = values.InterlaceControl;
    sign.Gamma = values.Gamma;
    sign.AdvancedPanelVisible = values.AdvancedVisible ? 1 : 0;
    // Read after the add, so the count is the new display's own one-based position.
    node->Data = FLedFactoryList->count();
    if (select)
        SelectNode(node);
    return node;
}

// Writes `values` and `record` only when the dialog is accepted; after a cancel both still hold
// what the caller put in.
bool TMainForm::askNewDisplayParameters(const QString &name, MonitorSettings &values, TCardModelInfo &record)
{
    // The first display of an empty project must be made.
    TdlgMonitorSetting dialog(this, treeProgramList->topLevelItemCount() > 0);
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + name);
    TMonitorInfo fresh;
    dialog.Set(fresh);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Result();
    record = dialog.CardModelInfo();
    return true;
}

// Finds the display a new program belongs to: the one above the current item, or the first when
// nothing is current. An empty tree gets a display first, through the dialog and without selecting
// it.
TProgramTreeNode *TMainForm::targetDisplayNodeForProgram()
{
    if (treeProgramList->topLevelItemCount() == 0) {
        AddDisplay(false, false);
        return TProgramTreeNode::cast(treeProgramList->topLevelItem(0));
    }
    QTreeWidgetItem *node = treeProgramList->currentItem();
    if (!node)
        return TProgramTreeNode::cast(treeProgramList->topLevelItem(0));
    // Climbs from a region or program to the top-level item, which is the display.
    while (node->parent())
        node = node->parent();
    return TProgramTreeNode::cast(node);
}

TProgramTreeNode *TMainForm::AddProgram(bool select)
{
    showProjectTree();
    TProgramTreeNode *displayNode = targetDisplayNodeForProgram();
    TLedFactory *display = DisplayOfNode(displayNode);
    // The limit is asked before anything is created, so a refusal needs no undoing.
    if (!display || !CanAddPrograms(display, 1))
        return nullptr;
    const QString name = MakeUniqueName(classText("Messages.ProgramName", "节目%d"),
                                        displayNode->childCount() + 1, displayNode);
    auto *node = new TProgramTreeNode(name, TProgramTreeNode::imProgram);
    {
        const QSignalBlocker blocker(treeProgramList);
        displayNode->addChild(node);
        displayNode->setExpanded(true);
    }
    const TMonitorInfo &sign = display->MonitorInfo();
    // A program's canvas has the size of its display's sign.
    auto created = std::make_unique<TProgramInfo>(FFrameMonitor->PanelProgramMonitor, sign.Width, sign.Height);
    created->Display = display;
    created->SetName(name);
    created->Node = node;
    created->SetZoom(FFrameMonitor->Zoom);
    // Shown when it is selected; until then it must not cover the program on view.
    created->SetVisible(false);
    display->Programs().add(std::move(created));
    // The program was appended, so the count is its one-based position within this display, not
    // within the project.
    node->Data = display->Programs().count();
    if (select)
        SelectNode(node);
    return node;
}

// Finds the program a new region belongs to, creating a display and a program on the way if they
// are missing. Levels are 1 for a display, 2 for a program and 3 for a region.
TProgramTreeNode *TMainForm::targetProgramNodeForRegion()
{
    // AddProgram works on the current item, so the display is selected first; otherwise the
    // program could land in another display. The child count is read again afterwards because
    // AddProgram may have refused.
    auto firstProgramOf = [this](QTreeWidgetItem *displayNode) -> TProgramTreeNode * {
        if (displayNode->childCount() == 0) {
            SelectNode(displayNode);
            AddProgram(false);
        }
        return displayNode->childCount() > 0 ? TProgramTreeNode::cast(displayNode->child(0)) : nullptr;
    };
    if (treeProgramList->topLevelItemCount() == 0)
        AddDisplay(false, false);
    QTreeWidgetItem *node = treeProgramList->currentItem();
    switch (TProgramTreeNode::Level(node)) {
    case 0:
        return firstProgramOf(treeProgramList->topLevelItem(0));
    case 1:
        return firstProgramOf(node);
    case 2:
        return TProgramTreeNode::cast(node);
    default:
        // A region is selected: the new one becomes its sibling.
        return TProgramTreeNode::cast(node->parent());
    }
}

// Both limits, for all regions and for this kind, are checked before anything is built. The region
// is then placed, created, hung into the tree and added to the model, in that order. Returns null
// if any of the early steps fails.
TProgramTreeNode *TMainForm::AddRegion(int kind, bool select)
{
    showProjectTree();
    TProgramTreeNode *programNode = targetProgramNodeForRegion();
    TProgramInfo *program = ProgramOfNode(programNode);
    if (!program || !CanAddRegions(program, 1) || !CanAddRegionsOfKind(program, kind, 1))
        return nullptr;
    TLedFactory *display = program->Display;
    const TMonitorInfo &sign = display->MonitorInfo();

    TRegionBaseInfo templ;
    // A kind outside the table leaves `command` null and gets the general name template instead of
    // reading past the array.
    const RegionKindCommand *command = kind >= 0 && kind < int(std::size(RegionKinds)) ? &RegionKinds[kind] : nullptr;
    // Siblings of the same kind are recognised by their node image. With two texts and one clock
    // in the program, a new text starts its numbering at 3.
    int sameKind = 0;
    for (int i = 0; i < programNode->childCount(); ++i)
        sameKind += TProgramTreeNode::cast(programNode->child(i))->ImageIndex() == RegionKindImage(kind) ? 1 : 0;
    const QString nameTemplate = command ? classText(command->nameKey, command->nameDefault)
                                         : classText("Messages.RegionNameDefaul", "区域%d");
    templ.Name = MakeUniqueName(nameTemplate, sameKind + 1, programNode);
    // New regions are square. The side is the sign's height unless the display has a current
    // program, whose inner rectangle then sets the side and the starting offset.
    int side = sign.Height;
    int x = 0;
    if (TProgramInfo *current = display->GetCurrentProgram()) {
        side = current->GetMinInnerSide();
        x = current->GetInnerRect().Left;
    }
    // The fallback corner, with the same offset for both coordinates. It stays in use when no free
    // place is found, and the overlap is reported only if the program already has regions to
    // overlap.
    QPoint place(x, x);
    if (const std::optional<QPoint> free = freePlaceIn(*program, side))
        place = *free;
    else if (!program->Regions().isEmpty())
        reportNoFreePlace(templ.Name, side);
    templ.SetX(place.x());
    templ.SetY(place.y());
    templ.SetWidth(side);
    templ.SetHeight(side);

    auto *node = new TProgramTreeNode(templ.Name, RegionKindImage(kind));
    std::unique_ptr<TRegionInfo> created = RegionKindRegistry::Create(kind, FFrameMonitor->PanelProgramMonitor, &templ,
                                                                      node, sign.Width, sign.Height);
    // The node is not in the tree yet, so nothing else would delete it.
    if (!created) {
        delete node;
        return nullptr;
    }
    if (auto *clock = dynamic_cast<TClockRegionInfo *>(created.get()))
        clock->SetWeekFormat(weekFormatOfLanguage());
    {
        const QSignalBlocker blocker(treeProgramList);
        programNode->addChild(node);
        programNode->setExpanded(true);
    }
    connectRegion(created.get());
    TRegionInfo *region = program->Regions().add(std::move(created));
    // The one-based position is taken from the list itself, by looking up the region just added.
    node->Data = program->Regions().indexOf(region) + 1;
    if (select)
        SelectNode(node);
    return node;
}

// A new clock names the week days in the window's language: Chinese in a
// Chinese run (and without language files, whose texts are Chinese), the
// short English names in any other.
std::uint8_t TMainForm::weekFormatOfLanguage() const
{
    const QString code = m_language->GetCurrentLanguageCode();
    constexpr std::uint8_t Chinese = 0;
    constexpr std::uint8_t ShortEnglish = 1;
    return code.isEmpty() || code.startsWith(QLatin1String("zh")) ? Chinese : ShortEnglish;
}

// A new region goes where it covers none of the program's regions.
std::optional<QPoint> TMainForm::freePlaceIn(const TProgramInfo &program, int side) const
{
    // Gathers the rectangles in use, then looks for a free square of `side` inside the program's
    // inner rectangle. The result is empty when none fits.
    QList<TLedRect> taken;
    for (const TRegionInfo *region : program.Regions())
        taken.append(region->GetRect());
    return FindFreePlace(program.GetInnerRect(), taken, side, side);
}

// The message is handed over as a function. It captures name and side by value, so it stays valid
// after this method has returned.
void TMainForm::reportNoFreePlace(const QString &name, int side)
{
    showStatusReport(
        [this, name, side] {
            return classText("Messages.NoFreePlace",
                             "节目中没有能放下%d×%d区域的空位，“%s”放在了左上角，与其他区域重叠。", {side, side, name});
        },
        Qt::red);
}

void TMainForm::addRegionByAction(int kind)
{
    if (isPreviewing())
        return;
    // Must be set before AddRegion, which selects the new node and so may show it before
    // returning. If no region was made the flag is taken back, or it would still be set for the
    // next one shown.
    FOpenNewRtfOnShow = kind == rtPicture;
    if (!AddRegion(kind, true))
        FOpenNewRtfOnShow = false;
}

// The background belongs to a whole program, so no region is made: the current program's node is
// selected and the option frame's ImageLight is shown.
void TMainForm::addDynamicBackground()
{
    if (!FCurrentLedFactory || isPreviewing() || FCurrentLedFactory->Programs().isEmpty())
        return;
    if (TProgramInfo *program = FCurrentLedFactory->GetCurrentProgram()) {
        SelectNode(static_cast<TProgramTreeNode *>(program->Node));
        frmOptionDynamicBackground->ImageLight->show();
    }
}

// --- structural editing ----------------------------------------------------

namespace {

// Whether `node` is `ancestor` or lies below it.
bool isWithin(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor)
{
    // Walks up through the parents, starting with the node itself. A null node is within nothing.
    for (; node; node = node->parent()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// The expanded state of a subtree, restored after the subtree moved.
void collectExpanded(QTreeWidgetItem *node, QList<QTreeWidgetItem *> &expanded)
{
    // Expansion belongs to the view and is lost when an item is taken out of the tree, so it has
    // to be collected beforehand. The items themselves survive the move, which keeps these
    // pointers valid.
    if (node->isExpanded())
        expanded.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collectExpanded(node->child(i), expanded);
}

} // namespace

// The question names what goes, so that a wrong selection is noticed.
QString TMainForm::deleteQuestion(int level, const QString &name) const
{
    if (level == 1)
        return classText("Messages.ConfDeleteMonitorNamed", "确认要删除屏幕“%s”吗？", {name});
    if (level == 2)
        return classText("Messages.ConfDeleteProgramNamed", "确认要删除节目“%s”吗？", {name});
    return classText("Messages.ConfDeleteRegionNamed", "确认要删除区域“%s”吗？", {name});
}

// The order matters: the model objects are looked up through the node, so they are removed while
// the node and its Data are still intact. The node itself is deleted last.
void TMainForm::DeleteSelectedNode()
{
    TProgramTreeNode *node = SelectedNode();
    if (!node)
        return;
    const int level = TProgramTreeNode::Level(node);
    // A project keeps at least one display, so the last one is refused before the question is
    // asked.
    if (level == 1 && FLedFactoryList->count() <= 1) {
        warn(classText("Messages.WarnOnDeleteOneMonitor", "不能删除，工程必须至少存在一个屏幕！"));
        return;
    }
    if (!askYesNo(deleteQuestion(level, node->text(0)), false))
        return;

    if (level == 1) {
        TLedFactory *display = DisplayOfNode(node);
        // The frame and the current display pointer must let go before the list removes the
        // display, or they would point to a destroyed object.
        if (FFrameMonitor->Display == display)
            FFrameMonitor->ForgetDisplay();
        FCurrentLedFactory = nullptr;
        enableCardCommands();
        FLedFactoryList->remove(display);
    } else if (level == 2) {
        TProgramInfo *program = ProgramOfNode(node);
        TLedFactory *display = program->Display;
        // The index may name the removed program or one that has moved up, so it is reset to none.
        if (FFrameMonitor->Display == display)
            FFrameMonitor->ProgramIndex = -1;
        display->Programs().remove(program);
    } else {
        TRegionInfo *region = RegionOfNode(node);
        ProgramOfNode(node)->Regions().remove(region);
    }

    QTreeWidgetItem *parent = node->parent();
    // The row is remembered now, because it chooses the next selection once the node is gone.
    const int index = parent ? parent->indexOfChild(node) : treeProgramList->indexOfTopLevelItem(node);
    // Closes the gap in the one-based positions: after removing 2 from 1, 2, 3, 4 the siblings
    // hold 1, 2, 3. The comparison uses Data and not the row, since MoveSelectedNode lets the two
    // differ.
    for (int i = 0; i < ChildCount(treeProgramList, parent); ++i) {
        auto *sibling = TProgramTreeNode::cast(ChildAt(treeProgramList, parent, i));
        if (sibling->Data > node->Data)
            --sibling->Data;
    }
    node->Data = 0;
    // The copied node may be the deleted one or lie below it; kept, the pointer would dangle at
    // the next paste.
    if (FCopiedNode && isWithin(FCopiedNode, node))
        FCopiedNode = nullptr;
    {
        // Deleting the current item makes the tree pick another by itself. That choice is kept
        // quiet and cleared, so that the selection below is the one that counts.
        const QSignalBlocker blocker(treeProgramList);
        delete node;
        treeProgramList->setCurrentItem(nullptr);
    }
    const int remaining = ChildCount(treeProgramList, parent);
    // Selects what moved into the freed row, or the new last row: deleting row 2 of three leaves
    // two, and min(2, 1) picks row 1. With no siblings left the parent is selected.
    if (remaining > 0)
        SelectNode(ChildAt(treeProgramList, parent, std::min(index, remaining - 1)));
    else
        SelectNode(parent);
}

// Remembers the node and copies nothing yet, so a paste takes the content as it is at that moment.
// Displays are left out; CloneDisplay duplicates those.
void TMainForm::CopySelectedNode()
{
    TProgramTreeNode *node = SelectedNode();
    const int level = TProgramTreeNode::Level(node);
    if (level == 2 || level == 3)
        FCopiedNode = node;
}

// Both nodes must belong to the same display. A copied program can then go anywhere in it, while a
// copied region needs a program or region selected.
bool TMainForm::CanPaste() const
{
    TProgramTreeNode *selected = SelectedNode();
    if (!FCopiedNode || !selected || DisplayOfNode(FCopiedNode) != DisplayOfNode(selected))
        return false;
    // A region goes into a program; a program into its display.
    return TProgramTreeNode::Level(FCopiedNode) == 2 || TProgramTreeNode::Level(selected) >= 2;
}

// FCopiedNode is kept afterwards, so the same node can be pasted again.
void TMainForm::PasteNode()
{
    TProgramTreeNode *selected = SelectedNode();
    if (!CanPaste())
        return;
    if (TProgramTreeNode::Level(FCopiedNode) == 3)
        pasteRegion(FCopiedNode, selected);
    else
        pasteProgram(FCopiedNode, selected);
}

void TMainForm::pasteRegion(TProgramTreeNode *copied, TProgramTreeNode *selected)
{
    if (TProgramTreeNode::Level(selected) < 2)
        return;
    // With a region selected, the copy goes into that region's program.
    auto *targetNode = TProgramTreeNode::cast(TProgramTreeNode::Level(selected) == 2 ? selected : selected->parent());
    TProgramInfo *target = ProgramOfNode(targetNode);
    TRegionInfo *source = RegionOfNode(copied);
    if (!target || !source || !CanAddRegions(target, 1) || !CanAddRegionsOfKind(target, source->Kind, 1))
        return;
    std::unique_ptr<TRegionInfo> copy = source->Clone();
    // Named before it joins the program, with the target's nodes deciding which names are taken.
    copy->SetName(MakeCopyName(source->GetName(), targetNode));
    TRegionInfo *region = target->Regions().add(std::move(copy));
    TProgramTreeNode *node;
    {
        const QSignalBlocker blocker(treeProgramList);
        node = addRegionNode(targetNode, region, target->Regions().count());
    }
    SelectNode(node);
}

void TMainForm::pasteProgram(TProgramTreeNode *copied, TProgramTreeNode *selected)
{
    QTreeWidgetItem *displayItem = selected;
    while (displayItem->parent())
        displayItem = displayItem->parent();
    auto *displayNode = TProgramTreeNode::cast(displayItem);
    TLedFactory *display = DisplayOfNode(displayNode);
    TProgramInfo *source = ProgramOfNode(copied);
    if (!display || !source || !CanAddPrograms(display, 1))
        return;
    // The copy brings its regions along: they are checked once against the
    // target display's limits.
    if (!CanAddRegions(source, 0))
        return;
    // Each kind is listed once, so that two texts and a clock lead to two checks and at most one
    // warning per kind. The count is 0 because the regions are already in the source.
    QList<int> kinds;
    for (TRegionInfo *region : source->Regions()) {
        if (!kinds.contains(region->Kind))
            kinds.append(region->Kind);
    }
    for (int kind : kinds) {
        if (!CanAddRegionsOfKind(source, kind, 0))
            return;
    }
    std::unique_ptr<TProgramInfo> copy = source->Clone();
    const TMonitorInfo &sign = display->MonitorInfo();
    // The program takes the sign's size first; its regions then update their canvas bounds against
    // it.
    copy->SetSize(sign.Width, sign.Height);
    for (TRegionInfo *region : copy->Regions())
        region->UpdateCanvasBounds();
    // Hidden until selected, as in AddProgram, so that it does not cover the program on view.
    copy->SetVisible(false);
    copy->SetName(MakeCopyName(source->GetName(), displayNode));
    copy->Display = display;
    TProgramInfo *program = display->Programs().add(std::move(copy));
    TProgramTreeNode *node;
    {
        const QSignalBlocker blocker(treeProgramList);
        node = buildProgramNodes(displayNode, program, display->Programs().count());
    }
    SelectNode(node);
}

// Duplicates the current display with all it holds, whichever level is selected in the tree. Id is
// read before the add and the node's position after it, which gives the same zero-based and
// one-based pair as in AddDisplay.
void TMainForm::CloneDisplay()
{
    if (!FCurrentLedFactory)
        return;
    std::unique_ptr<TLedFactory> copy = FCurrentLedFactory->Clone();
    copy->Id = FLedFactoryList->count();
    copy->MonitorInfo().SetName(MakeCopyName(FCurrentLedFactory->MonitorInfo().Name(), nullptr));
    TLedFactory *display = FLedFactoryList->add(std::move(copy));
    TProgramTreeNode *node;
    {
        const QSignalBlocker blocker(treeProgramList);
        node = buildDisplayNodes(display, FLedFactoryList->count());
    }
    selectFirstNodeOf(node);
}

void TMainForm::startRename()
{
    TProgramTreeNode *node = SelectedNode();
    if (!node) {
        warn(classText("Messages.AskToSelectOneTreeNode", "请选择一个节点！"));
        return;
    }
    // Editable only for this edit; flag changes report as item changes, so
    // they are made quietly.
    {
        const QSignalBlocker blocker(treeProgramList);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    // Node and old text are recorded before the editor opens, while the text is still the old one.
    m_renamingNode = node;
    m_renamingOldText = node->text(0);
    treeProgramList->editItem(node);
    // editItem looks at the flag when it opens the editor and returns without waiting for the
    // user. Taking the flag away now leaves that editor open but lets no later click start
    // another.
    const QSignalBlocker blocker(treeProgramList);
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
}

// Signals are blocked because setText would report an item change of its own. An empty name
// changes nothing. Displays must have unique names among themselves; programs and regions may
// repeat them.
void TMainForm::RenameNode(TProgramTreeNode *node, const QString &newText)
{
    const QSignalBlocker blocker(treeProgramList);
    const int level = TProgramTreeNode::Level(node);
    if (newText.isEmpty())
        return;
    if (level == 1) {
        for (int i = 0; i < treeProgramList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *other = treeProgramList->topLevelItem(i);
            if (other != node && other->text(0) == newText) {
                warn(classText("Messages.ScreeNameRepeat", "屏幕名称不允许重复!"));
                return;
            }
        }
        TLedFactory *display = DisplayOfNode(node);
        // A GPRS group card goes by its display's name: the card is renamed
        // first, and a card that cannot be renamed keeps both names as they were.
        const bool groupCard = display && Settings().IsColonyCardName(display->MonitorInfo().Name());
        if (groupCard && !renameGroupCard(display->MonitorInfo().Name(), newText))
            return;
        if (display) {
            display->MonitorInfo().SetName(newText);
            // The name is a plain field that reports nothing itself.
            projectChanged();
        }
        node->setText(0, newText);
        UpdateCaption();
        // The settings already hold the card's new name, so the project is saved at once to keep
        // both in agreement.
        if (groupCard)
            SaveProject();
    } else if (level == 2) {
        node->setText(0, newText);
        if (TProgramInfo *program = ProgramOfNode(node))
            program->SetName(newText);
    } else {
        node->setText(0, newText);
        if (TRegionInfo *region = RegionOfNode(node))
            region->SetName(newText);
    }
}

// False means the card keeps its old name, whether the settings refused or saving threw. Only the
// exception is reported here; it must be described inside the handler, while it is still current.
bool TMainForm::renameGroupCard(const QString &oldName, const QString &newName)
{
    try {
        return Settings().RenameColonyCard(oldName, newName);
    } catch (...) {
        const QString reason = DescribeCurrentException();
        warn(TSystemConfigHandler::SaveFailureText(reason));
        return false;
    }
}

// `step` is relative to the node's row among its siblings, -1 for up and 1 for down. A move past
// either end does nothing, and a node never leaves its parent.
void TMainForm::MoveSelectedNode(int step)
{
    TProgramTreeNode *node = SelectedNode();
    if (!node) {
        warn(classText("Messages.AskToSelectOneTreeNode", "请选择一个节点！"));
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : treeProgramList->indexOfTopLevelItem(node);
    const int target = index + step;
    if (target < 0 || target >= ChildCount(treeProgramList, parent))
        return;
    // Only the tree changes: the play order and the file keep the model's order.
    QList<QTreeWidgetItem *> expanded;
    collectExpanded(node, expanded);
    {
        const QSignalBlocker blocker(treeProgramList);
        if (parent) {
            // The target needs no correction for the removal: moving A down in A, B, C leaves B,
            // C, and inserting at 1 gives B, A, C.
            parent->takeChild(index);
            parent->insertChild(target, node);
        } else {
            treeProgramList->takeTopLevelItem(index);
            treeProgramList->insertTopLevelItem(target, node);
        }
        for (QTreeWidgetItem *item : expanded)
            item->setExpanded(true);
        // Taking the node out made another item current, so the selection is put back on it.
        treeProgramList->setCurrentItem(node);
    }
}

// Each entry follows the rule of the command behind it: copying needs a program or region, and
// deleting a display needs a second one to remain. With nothing selected all of them are disabled.
void TMainForm::UpdatePopupMenu()
{
    TProgramTreeNode *node = SelectedNode();
    const int level = TProgramTreeNode::Level(node);
    const bool any = node != nullptr;
    const bool programOrRegion = level == 2 || level == 3;
    mnuTreeProgramListRename->setEnabled(any);
    mnuTreeProgramListExpand->setEnabled(any);
    mnuTreeProgramListCollapse->setEnabled(any);
    mnuCopyLedFactory->setEnabled(any);
    mnuTreeProgramListMoveUp->setEnabled(programOrRegion);
    mnuTreeProgramListMoveDown->setEnabled(programOrRegion);
    mnuTreeProgramListCopy->setEnabled(programOrRegion);
    mnuTreeProgramListDelete->setEnabled(programOrRegion || (level == 1 && FLedFactoryList->count() > 1));
    mnuTreeProgramListPaste->setEnabled(any && CanPaste());
}
