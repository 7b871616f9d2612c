/*
 * Keeps the open project, its tree and the panels that follow the tree in step. A file is read
 * into a separate list that installProject swaps in; buildTree then makes nodes whose Data is a
 * position counted from 1 among siblings, and the lookups turn that number back into a display,
 * program or region. Selection changes end in treeSelectionChanged, which rebinds the panels and
 * the preview. Opening a file and saving under a chosen name lock that file first, and take over
 * its name and lock after the file work has succeeded.
 */
#include "main.h"

#include "ProjectLoadMarker.h"
#include "QvError.h"
#include "RtfReader.h"
#include "UiServices.h"
#include "mainShared.h"
#include "uFrameMonitor.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectHandler.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uRegionPropertyPanel.h"
#include "uSystemConfigHandler.h"
#include "uTextRegionInfo.h"
#include "MessageText.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using MainFormDetail::u;

// --- project ---------------------------------------------------------------

void TMainForm::projectChanged()
{
    // installProject hands this method to the list as its change callback, so edits in the model
    // mark the project as unsaved.
    FModified = true;
    // A region removed may have been laying its text out.
    queueLayoutProgress();
}

void TMainForm::rememberLastProject(const QString &fileName)
{
    m_settings->SetLastProjectFileName(fileName);
}

void TMainForm::showProjectTree()
{
    // The two lists take turns in the same column. The switch is made only when the picture list
    // is the one showing.
    if (treeProgramList->isVisible() || !treePictures->isVisible())
        return;
    treePictures->hide();
    treeProgramList->show();
    // Taking the button out and adding it again moves it to the end of the layout, below the tree.
    // The cast is unchecked, so the button's parent must keep a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(btnPictures->parentWidget()->layout());
    layout->removeWidget(btnPictures);
    layout->addWidget(btnPictures);
}

void TMainForm::clearProject()
{
    // References into the tree and the project are let go before either is emptied, so that
    // nothing goes on pointing at a removed node or display.
    FCurrentLedFactory = nullptr;
    FCopiedNode = nullptr;
    FFrameMonitor->ForgetDisplay();
    {
        // No selection signal may run while the tree is empty and the list is not. The handler is
        // called once by hand below, when both are.
        const QSignalBlocker blocker(treeProgramList);
        treeProgramList->clear();
    }
    FLedFactoryList->clear();
    // Without a current node this takes the level 0 branch: the display panel is shown and the
    // page label is cleared.
    treeSelectionChanged();
    queueLayoutProgress();
}

void TMainForm::installProject(std::unique_ptr<TLedFactoryList> project)
{
    // This has to run while the old list is still in place, since it empties that one. The change
    // callback belongs to a list, so the new one needs it set again before the tree is built.
    clearProject();
    FLedFactoryList = std::move(project);
    FLedFactoryList->SetOnChange([this](void *) { projectChanged(); });
    buildTree();
}

// Gives null when the file is too small to need a dialog; the reading then goes on without one.
std::unique_ptr<QProgressDialog> TMainForm::loadProgressFor(const QString &fileName)
{
    // A file that does not exist has size 0, so it gets no dialog under any positive limit.
    if (QFileInfo(fileName).size() < LoadProgressFrom)
        return nullptr;
    // Modal to the window: it keeps drawing while the file is read, and
    // nothing can act on the project meanwhile.
    auto progress = std::make_unique<QProgressDialog>(this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setWindowTitle(FCaptionBase);
    progress->setLabelText(
        MessageText("Comm.OpeningProject", "正在打开工程..."));
    progress->setCancelButton(nullptr);
    progress->setRange(0, ProgressSteps);
    // Without this Qt waits and estimates before it shows the dialog; with 0 it comes up at the
    // first value set.
    progress->setMinimumDuration(0);
    progress->setValue(0);
    return progress;
}

// Neither the file name nor the lock is touched here; OpenProject sets them after a good load. On
// false the open project, its tree and FModified are as they were.
bool TMainForm::LoadProject(const QString &fileName)
{
    // Read into a project of its own: the open one stays when the file fails.
    auto project = std::make_unique<TLedFactoryList>();
    if (!readProject(fileName, *project))
        return false;
    installProject(std::move(project));
    FSkippedProject.clear();
    // Cleared after the project is installed, so that a change reported while the tree was built
    // does not leave a freshly loaded file marked as modified.
    FModified = false;
    reportFlattenedText();
    return true;
}

// The search ends at the first text region concerned, so a project with many of them still gives
// one warning.
void TMainForm::reportFlattenedText()
{
    for (const TLedFactory *display : *FLedFactoryList) {
        for (const TProgramInfo *program : display->Programs()) {
            for (const TRegionInfo *region : program->Regions()) {
                const auto *text = dynamic_cast<const TTextRegionInfo *>(region);
                if (text && RtfReader::flattensDeepGroups(text->Rtf())) {
                    warn(RtfReader::flattenedGroupsText());
                    return;
                }
            }
        }
    }
}

bool TMainForm::readProject(const QString &fileName, TLedFactoryList &project)
{
    // Left behind only when the program does not live through the reading.
    ProjectLoadMarker marker(m_settings->GetSettingsFolder());
    marker.Set(fileName);
    const std::optional<QString> failure = readProjectWithProgress(fileName, project);
    // Reached after a failed read as well, because readProjectWithProgress turns what LoadFromFile
    // throws into a returned text.
    marker.Clear();
    // Said once the progress is gone: never a message beside a dialog still open.
    if (failure)
        warn(*failure);
    return !failure;
}

// Gives nothing on success and the text for the user on failure. The dialog is a local object, so
// it is gone before the caller shows that text.
std::optional<QString> TMainForm::readProjectWithProgress(const QString &fileName, TLedFactoryList &project)
{
    const std::unique_ptr<QProgressDialog> progress = loadProgressFor(fileName);
    try {
        // The callback scales bytes to dialog steps: with 100 of 400 done the value is a quarter
        // of ProgressSteps. The multiplication comes first, since 100 / 400 is 0 in whole numbers.
        // A total of 0 is taken as 1 to avoid dividing by zero.
        GetProjectHandler().LoadFromFile(project, fileName, [&](qsizetype done, qsizetype total) {
            if (progress)
                progress->setValue(int(done * ProgressSteps / std::max<qsizetype>(total, 1)));
        });
    } catch (const QvError &error) {
        return error.message();
    } catch (...) {
        // Whatever else failed (memory for a huge file), the file is not usable.
        return MessageText("Comm.ErrorProjectFile", "工程文件已损坏！");
    }
    return std::nullopt;
}

void TMainForm::buildTree()
{
    {
        // The nodes are made with the tree's signals off. Only the selection below runs the
        // handler, once, on a finished tree.
        const QSignalBlocker blocker(treeProgramList);
        for (int d = 0; d < FLedFactoryList->count(); ++d)
            buildDisplayNodes(FLedFactoryList->at(d), d + 1);
    }
    if (treeProgramList->topLevelItemCount() > 0)
        selectFirstNodeOf(TProgramTreeNode::cast(treeProgramList->topLevelItem(0)));
}

TProgramTreeNode *TMainForm::buildDisplayNodes(TLedFactory *display, int data)
{
    auto *node = new TProgramTreeNode(display->MonitorInfo().Name(), TProgramTreeNode::imDisplay);
    // Counted from 1, so the third display holds 3 and DisplayOfNode reads at(2). Code that adds
    // or removes a sibling has to number the rest anew, or the lookups find the wrong object.
    node->Data = data;
    treeProgramList->addTopLevelItem(node);
    // The tree owns the node and deletes it when cleared, so this link can be used only as long as
    // the item lives.
    display->Node = node;
    for (int p = 0; p < display->Programs().count(); ++p)
        buildProgramNodes(node, display->Programs().at(p), p + 1);
    // An item takes its expanded state only once it belongs to a tree, so this comes after
    // addTopLevelItem.
    node->setExpanded(true);
    return node;
}

// The number counts within the display alone. Programs of two displays can both hold 1, and
// ProgramOfNode needs the parent as well to tell them apart.
TProgramTreeNode *TMainForm::buildProgramNodes(TProgramTreeNode *displayNode, TProgramInfo *program, int data)
{
    auto *node = new TProgramTreeNode(program->GetName(), TProgramTreeNode::imProgram);
    node->Data = data;
    displayNode->addChild(node);
    program->Node = node;
    for (int r = 0; r < program->Regions().count(); ++r)
        addRegionNode(node, program->Regions().at(r), r + 1);
    node->setExpanded(true);
    return node;
}

// Gives the region its node and its callbacks together. A region put into the tree by another way
// would not report its changes to the form.
TProgramTreeNode *TMainForm::addRegionNode(TProgramTreeNode *programNode, TRegionInfo *region, int data)
{
    auto *node = new TProgramTreeNode(region->GetName(), RegionKindImage(region->Kind));
    node->Data = data;
    programNode->addChild(node);
    region->Node = node;
    connectRegion(region);
    return node;
}

// The callbacks are stored in the region and hold this form, so the form has to outlive the
// regions.
void TMainForm::connectRegion(TRegionInfo *region)
{
    // The panel shows the selected region only; without this test a change in another region would
    // overwrite its values.
    region->OnBaseInfoChange = [this](TRegionInfo *changed) {
        if (changed == selectedRegion())
            showBaseInfo(changed);
    };
    region->OnPageChange = [this](TRegionInfo *changed) {
        if (changed == selectedRegion())
            ShowPageInfo(changed);
    };
    region->OnUnknownDisplayMode = [this](TRegionInfo *refused) { reportUnknownDisplayMode(refused); };
    region->OnLayoutProgress = [this](TRegionInfo *) { queueLayoutProgress(); };
    if (auto *pictures = dynamic_cast<TPictureRegionInfo *>(region)) {
        pictures->OnMissingFile = [this](TPictureRegionInfo *reporter, const QString &fileName) {
            reportMissingFile(reporter, fileName);
        };
        pictures->OnPictureError = [this](TPictureRegionInfo *reporter, const QString &reason) {
            reportPictureError(reporter, reason);
        };
    }
    // The tree may be hidden behind the picture list, so it is brought up before it gets the focus
    // and the selection.
    region->OnSelectNode = [this](ITreeNode *node) {
        if (auto *treeNode = dynamic_cast<TProgramTreeNode *>(node)) {
            showProjectTree();
            treeProgramList->setFocus();
            SelectNode(treeNode);
        }
    };
}

// Goes down as far as there are children: to the first region of the first program, to that
// program when it has no regions, or to the display itself when it has no programs.
void TMainForm::selectFirstNodeOf(TProgramTreeNode *displayNode)
{
    QTreeWidgetItem *node = displayNode;
    if (node->childCount() > 0) {
        node = node->child(0);
        if (node->childCount() > 0)
            node = node->child(0);
    }
    SelectNode(node);
}

void TMainForm::SelectNode(QTreeWidgetItem *node)
{
    // setCurrentItem sends no signal for the item that is already current, so the handler is
    // called directly to refresh the panels.
    if (treeProgramList->currentItem() == node)
        treeSelectionChanged();
    else
        treeProgramList->setCurrentItem(node);
}

bool TMainForm::writeProject(const QString &fileName)
{
    try {
        GetProjectHandler().SaveToFile(*FLedFactoryList, fileName);
    } catch (...) {
        // It takes no argument, so it has to be called inside the handler, while the exception is
        // still the current one.
        const QString reason = DescribeCurrentException();
        warn(reason);
        return false;
    }
    return true;
}

// There are three results: a lock, null with holder filled when another has the file, or null with
// holder empty when no lock could be had. Callers refuse or warn only in the second case.
std::unique_ptr<SharedLock> TMainForm::lockProject(const QString &fileName, std::optional<LockHolder> &holder)
{
    // The same file again (opened anew, saved under its own name): its lock
    // is taken anew as well.
    if (m_projectLock && m_projectLock->FileName() == ProjectLock::FileOf(fileName))
        m_projectLock.reset();
    auto lock = std::make_unique<SharedLock>(ProjectLock::FileOf(fileName), SharedLock::Span::WhileOpen);
    switch (lock->Take(ProjectLock::ChangeWaitMs())) {
    case SharedLock::Outcome::Taken:
        return lock;
    case SharedLock::Outcome::Busy:
        holder = lock->Holder();
        break;
    case SharedLock::Outcome::Unavailable:
    case SharedLock::Outcome::Stopped:
        break;
    }
    return nullptr;
}

void TMainForm::lockCurrentProject()
{
    std::optional<LockHolder> holder;
    // A busy file gives a warning but stays open. m_projectLock is then null, which makes
    // SaveProject try for the lock again.
    m_projectLock = lockProject(FProjectFileName, holder);
    if (holder)
        warn(ProjectLock::AlsoOpenText(FProjectFileName, *holder));
}

bool TMainForm::SaveProject()
{
    if (isPreviewing())
        return false;
    if (FProjectFileName.isEmpty())
        return SaveProjectAs({});
    // The file was opened without its lock, so another may be using it. A holder stops the save
    // here; a lock that is merely unavailable does not.
    if (!m_projectLock) {
        std::optional<LockHolder> holder;
        m_projectLock = lockProject(FProjectFileName, holder);
        if (holder) {
            warn(ProjectLock::NotSavedText(FProjectFileName, *holder));
            return false;
        }
    }
    if (!writeProject(FProjectFileName))
        return false;
    rememberLastProject(FProjectFileName);
    // Cleared only once the file is written, so a failed save still counts as unsaved work.
    FModified = false;
    return true;
}

// An empty name opens the save dialog; a name that is passed in is used exactly as given, without
// an added suffix.
bool TMainForm::SaveProjectAs(const QString &chosenName)
{
    if (FLedFactoryList->isEmpty()) {
        inform(MessageText("Comm.ProjectNull", "没有内容可保存！"));
        return false;
    }
    QString fileName = chosenName;
    if (fileName.isEmpty()) {
        fileName = UiServices::instance().getSaveFileName(
            this, classText("dlgSave.SaveAsProject.Title", "另存工程为..."),
            m_settings->GetProjectFolder(), m_settings->GetProjectFileFilter());
        if (fileName.isEmpty())
            return false;
        // Only a name with no suffix gets one: "shop" becomes "shop.qvp", while "shop.old" stays
        // as typed.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".qvp");
    }
    std::optional<LockHolder> holder;
    // Held locally until the write has succeeded. When it fails, this lock goes with the return
    // and the project keeps its former name.
    std::unique_ptr<SharedLock> lock = lockProject(fileName, holder);
    if (holder) {
        warn(ProjectLock::NotSavedText(fileName, *holder));
        return false;
    }
    if (!writeProject(fileName))
        return false;
    // This may be null when locking was unavailable; the next plain save then tries again.
    m_projectLock = std::move(lock);
    FProjectFileName = fileName;
    rememberLastProject(fileName);
    UpdateCaption();
    FModified = false;
    return true;
}

void TMainForm::NewProject()
{
    if (!askToSaveChanges())
        return;
    clearProject();
    // A new project has no file until the user names one: writing it to the
    // default name would replace a saved project (often the one just saved by
    // the question above) without asking.
    FProjectFileName.clear();
    // The lock goes with the name, otherwise the new project would keep the former file locked.
    m_projectLock.reset();
    AddDisplay(false, true);
    // The display set up for it is work that has not been saved anywhere yet.
    FModified = true;
    UpdateCaption();
}

void TMainForm::OpenProject()
{
    if (!askToSaveChanges())
        return;
    const QString fileName = UiServices::instance().getOpenFileName(
        this, classText("dlgOpen.OpenProject.Title", "打开工程..."), m_settings->GetProjectFolder(),
        m_settings->GetProjectFileFilter());
    // The current file again only when the start skipped it.
    if (fileName.isEmpty() || (fileName == FProjectFileName && fileName != FSkippedProject))
        return;
    // Taken before the file is read: a change made meanwhile from the
    // command line would be written over by the next save.
    std::optional<LockHolder> holder;
    // A file held by another is still opened. The lock is then null, and SaveProject has to get it
    // before it may write.
    std::unique_ptr<SharedLock> lock = lockProject(fileName, holder);
    if (!LoadProject(fileName))
        return;
    // Said after the load, so a file that cannot be read gives one message and not two.
    if (holder)
        warn(ProjectLock::AlsoOpenText(fileName, *holder));
    m_projectLock = std::move(lock);
    FProjectFileName = fileName;
    rememberLastProject(fileName);
    UpdateCaption();
    FModified = false;
}

// --- lookups ---------------------------------------------------------------

TProgramTreeNode *TMainForm::SelectedNode() const
{
    QTreeWidgetItem *node = treeProgramList->currentItem();
    return node ? TProgramTreeNode::cast(node) : nullptr;
}

// Climbs to the top-level node, so a display, program or region node all lead to their display. A
// null node gives null.
TLedFactory *TMainForm::DisplayOfNode(const QTreeWidgetItem *node) const
{
    while (node && node->parent())
        node = node->parent();
    if (!node)
        return nullptr;
    // A Data of 0, or one past the end of the list, gives null instead of reading outside it.
    const int data = static_cast<const TProgramTreeNode *>(node)->Data;
    return data >= 1 && data <= FLedFactoryList->count() ? FLedFactoryList->at(data - 1) : nullptr;
}

// Levels are 1 for a display, 2 for a program and 3 for a region. A region node is answered by its
// parent; a display node has no single program and gives null.
TProgramInfo *TMainForm::ProgramOfNode(const QTreeWidgetItem *node) const
{
    if (TProgramTreeNode::Level(node) == 3)
        node = node->parent();
    if (TProgramTreeNode::Level(node) != 2)
        return nullptr;
    TLedFactory *display = DisplayOfNode(node);
    const int data = static_cast<const TProgramTreeNode *>(node)->Data;
    return display && data >= 1 && data <= display->Programs().count() ? display->Programs().at(data - 1) : nullptr;
}

// Each step checks its own number. For a region node with 2 under a program node with 3, this
// reads Programs().at(2) and then Regions().at(1).
TRegionInfo *TMainForm::RegionOfNode(const QTreeWidgetItem *node) const
{
    if (TProgramTreeNode::Level(node) != 3)
        return nullptr;
    TProgramInfo *program = ProgramOfNode(node);
    const int data = static_cast<const TProgramTreeNode *>(node)->Data;
    return program && data >= 1 && data <= program->Regions().count() ? program->Regions().at(data - 1) : nullptr;
}

TRegionInfo *TMainForm::selectedRegion() const
{
    return RegionOfNode(treeProgramList->currentItem());
}

// The comparison is exact, case included, and the first of several displays with the same name
// wins.
TLedFactory *TMainForm::FindDisplayByName(const QString &name) const
{
    for (TLedFactory *display : *FLedFactoryList) {
        if (display->MonitorInfo().Name() == name)
            return display;
    }
    return nullptr;
}

// Keeps the order of the names and skips unknown ones; a name given twice adds its display twice.
// Null, not an empty list, means that none was found. The displays still belong to the project.
std::unique_ptr<QList<TLedFactory *>> TMainForm::GetDisplaysByNames(const QStringList &names) const
{
    auto displays = std::make_unique<QList<TLedFactory *>>();
    for (const QString &name : names) {
        if (TLedFactory *display = FindDisplayByName(name))
            displays->append(display);
    }
    if (displays->isEmpty())
        return nullptr;
    return displays;
}

void TMainForm::GetDisplayNames(QStringList &names) const
{
    names.clear();
    for (int i = 0; i < treeProgramList->topLevelItemCount(); ++i)
        names.append(treeProgramList->topLevelItem(i)->text(0));
}

// --- selection -------------------------------------------------------------

void TMainForm::treeSelectionChanged()
{
    // The frames are unbound before anything else, so that none goes on working with the node just
    // left. The branches below bind again what the new node needs.
    releaseOptionFrames();
    TProgramTreeNode *node = SelectedNode();
    // Level 0 stands for nothing to show: no current node, or one without a positive number.
    const int level = node && node->Data > 0 ? TProgramTreeNode::Level(node) : 0;
    TLedFactory *display = level > 0 ? DisplayOfNode(node) : nullptr;
    if (level == 0 || !display) {
        EnableAddActions();
        ScrollBoxRegionParams->hide();
        PanelMonitorParams->show();
        ShowPageInfo(nullptr);
    } else if (level == 1) {
        ShowNodePanels(nullptr);
        ShowDisplay(display, -1, -1, false);
        // ShowDisplayInfo reads this member, so it has to be set first.
        FCurrentLedFactory = display;
        EnableAddActions();
        ShowDisplayInfo();
        ShowPageInfo(nullptr);
    } else if (level == 2) {
        ShowNodePanels(nullptr);
        const int index = node->Data - 1;
        // The preview is given a display only when it shows another one; within the same display
        // it just changes the program.
        if (FFrameMonitor->Display != display)
            ShowDisplay(display, index, -1, false);
        else if (index < display->Programs().count())
            FFrameMonitor->SelectProgram(index, -1);
        if (TProgramInfo *program = ProgramOfNode(node))
            showProgramProperties(program);
        FCurrentLedFactory = display;
        display->CurrentProgramIndex = index;
        EnableAddActions();
        ShowPageInfo(nullptr);
    } else {
        TProgramInfo *program = ProgramOfNode(node);
        TRegionInfo *region = RegionOfNode(node);
        // Gives -1 when the program was not found.
        const int programIndex = display->Programs().indexOf(program);
        const int regionIndex = node->Data - 1;
        // Does the smallest step that is enough: a new display, else a new program, else only
        // another region. Going from the first to the third region of one program just calls
        // SelectRegion(2).
        if (FFrameMonitor->Display != display)
            ShowDisplay(display, programIndex, regionIndex, false);
        else if (FFrameMonitor->ProgramIndex != programIndex)
            FFrameMonitor->SelectProgram(programIndex, regionIndex);
        else if (program)
            program->Regions().SelectRegion(regionIndex);
        FCurrentLedFactory = display;
        EnableAddActions();
        ShowNodePanels(region);
    }
    enableCardCommands();
    UpdateCaption();
}
