#pragma once

#include "Mebibytes.h"
#include "SharedLock.h"
#include "SlotEdge.h"

#include <QDomDocument>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QColor;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QPushButton;
class QScrollArea;
class QSplitter;
class QtTranslations;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCardModelInfo;
class TCardModelInfoHandler;
enum class CardCommandDialog;
struct MonitorSettings;
class TDlgRtfEditor;
class TFrameMonitor;
class TFrameOptionClock;
class TFrameOptionDynamicBackground;
class TFrameOptionFlashText;
class TFrameOptionPicture;
class TFrameOptionProgram;
class TFrameOptionTempreture;
class TFrameOptionText;
class TFrameOptionTiming;
class TFrameOptionWatch;
class TOptionFrame;
class TLanguageHandler;
class TLedFactory;
class TLedFactoryList;
class TModelViewFactory;
class TMonitorInfo;
class TMonitorParamsPanel;
class TPictureRegionInfo;
class TProgramInfo;
class TProgramTreeNode;
class TRegionFlashBorder;
class TRegionInfo;
class TRegionPropertyPanel;
class TSystemConfigHandler;

// The editor's main window. It owns the open project and the process-wide
// single instances of the window side (language handler, settings store,
// card-model table), shows the project as a tree of displays, programs and
// regions, the selected program on the preview and the selected node's
// properties in the bottom panel, and runs the editor's commands.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // `appFolder` is the program's root folder (the executable's folder in the
    // program, a temporary folder in tests). A start-up failure shows its box
    // and leaves Terminated() true; the window is then not to be shown.
    explicit TMainForm(const QString &appFolder);
    ~TMainForm() override;

    bool Terminated() const { return FTerminated; }

    // --- life cycle ---
    // The first showing: opens the last or the default project. Runs once;
    // showing the window runs it once the window has been drawn.
    void FormShow();
    // The closing prompt; false keeps the window open (a failed save).
    bool FormCloseQuery();
    void UpdateCaption();
    void SelectLanguage(int index);

    // --- project ---
    // Replaces the project by the file's content; on failure shows the error
    // and keeps the current project. True when the file was loaded. A file
    // of LoadProgressFrom bytes or more shows its progress while it is read.
    bool LoadProject(const QString &fileName);
    static constexpr qint64 LoadProgressFrom = 4 * MiB;
    // False (after showing the error) when the file could not be written.
    bool SaveProject();
    bool SaveProjectAs(const QString &fileName);
    void NewProject();
    void ViewLog();
    void OpenProject();

    // --- tree editing ---
    TProgramTreeNode *AddDisplay(bool useDefaults, bool select);
    TProgramTreeNode *AddProgram(bool select);
    TProgramTreeNode *AddRegion(int kind, bool select);
    bool CanAddPrograms(TLedFactory *display, int count);
    bool CanAddRegions(TProgramInfo *program, int count);
    bool CanAddRegionsOfKind(TProgramInfo *program, int kind, int count);
    // The add commands and the dynamic-background frame, as the current
    // display's card model allows.
    void EnableAddActions();
    QString MakeUniqueName(const QString &nameTemplate, int number, const QTreeWidgetItem *parent) const;
    QString MakeCopyName(const QString &base, const QTreeWidgetItem *parent) const;
    void DeleteSelectedNode();
    void CopySelectedNode();
    void PasteNode();
    void CloneDisplay();
    void RenameNode(TProgramTreeNode *node, const QString &newText);
    void MoveSelectedNode(int step);
    // Enables the popup's entries for the selected node.
    void UpdatePopupMenu();
    bool CanPaste() const;

    // --- lookups ---
    TLedFactory *FindDisplayByName(const QString &name) const;
    // Null when no name has a display.
    std::unique_ptr<QList<TLedFactory *>> GetDisplaysByNames(const QStringList &names) const;
    void GetDisplayNames(QStringList &names) const;
    TLedFactory *DisplayOfNode(const QTreeWidgetItem *node) const;
    TProgramInfo *ProgramOfNode(const QTreeWidgetItem *node) const;
    TRegionInfo *RegionOfNode(const QTreeWidgetItem *node) const;
    TProgramTreeNode *SelectedNode() const;
    void SelectNode(QTreeWidgetItem *node);

    // --- before sending or exporting ---
    // Checks the display before its content goes to the card (DisplayChecks)
    // and marks its empty regions; false, after telling why, when it cannot
    // go, or when the user does not go on with empty regions.
    bool CheckDisplayForCard(TLedFactory &display);
    // Send (F10) and USB export (F11) of the current display: after the
    // check and a save, their window runs modally.
    void ActionSendExecute();
    void ActionExportToUsbExecute();

    // --- sign set-up ---
    // The sign parameters (F3) and the connection (F4) of the current
    // display, and the card search (toolbar 查屏), which needs no display.
    void ActionModifyMonitorParamsExecute();
    void ActionNetworkSettingExecute();
    void ToolButtonSearchCardClick();

    // --- GPRS group ---
    // The group window; the group's server settings; the group server's
    // login, then, once it is accepted and stored, its card list. Each modal.
    void ActionGprsColonySendExecute();
    void ActionGprsColonySettingExecute();
    void ActionColonySendExecute();

    // --- preview ---
    // Starts the preview of the current display, or stops the one running;
    // nothing without a current display.
    void ActionPreviewExecute();
    // Switches the editing controls on or off: the bottom and left panels, the
    // menu bar, the preview panel, the align and page buttons and every main
    // toolbar button except the preview button. The zoom buttons stay usable.
    void EnableEditing(bool value);

    // --- status bar and scan sets ---
    // Shows a status code's text. A `detail` from a card command says more:
    // what it did (in place of the plain success text), why it failed, or
    // which try of the connection runs (after "connecting").
    void ShowStatus(int code, const QString &detail = QString());
    void ScanSetDeleted(int index);

    // --- property panel and preview ---
    void ShowDisplay(TLedFactory *display, int programIndex, int regionIndex, bool refresh);
    void ShowDisplayInfo();
    void ShowNodePanels(TRegionInfo *region);
    void ShowRegionProperties(TRegionInfo *region);
    void LoadFlashBorderControls(const TRegionFlashBorder &border);
    void ShowPageInfo(TRegionInfo *region);
    void OnRegionOptionChangeExecute(QObject *sender);
    // The picture library's category `category` (its node's text `title`):
    // the pictures chosen in the browser become a new picture-and-text region.
    void OpenPictureLibrary(int category, const QString &title);

    // The state the documented fields hold.
    TLedFactoryList &Project() const { return *FLedFactoryList; }
    bool Modified() const { return FModified; }
    QString ProjectFileName() const { return FProjectFileName; }
    TLedFactory *CurrentLedFactory() const { return FCurrentLedFactory; }
    TProgramTreeNode *CopiedNode() const { return FCopiedNode; }
    TFrameMonitor *FrameMonitor() const { return FFrameMonitor; }
    QString CaptionBase() const { return FCaptionBase; }
    TSystemConfigHandler &Settings() const { return *m_settings; }

    // Controls, by their documented names.
    QMenuBar *ActionManagerMain = nullptr;
    QToolBar *ToolBarMain = nullptr;
    QToolBar *ToolBarClient = nullptr;
    QPushButton *btnProgramList = nullptr;
    QPushButton *btnPictures = nullptr;
    QTreeWidget *treeProgramList = nullptr;
    QTreeWidget *treePictures = nullptr;
    QScrollArea *ScrollBoxMonitor = nullptr;
    QWidget *PanelLeft = nullptr;
    QWidget *PanelRtfMaker = nullptr;
    QWidget *PanelBottom = nullptr;
    TMonitorParamsPanel *PanelMonitorParams = nullptr;
    QScrollArea *ScrollBoxRegionParams = nullptr;
    // Between the tree and preview above and the bottom panel.
    QSplitter *SplitterBottom = nullptr;
    TRegionPropertyPanel *PanelRegionParams = nullptr;
    QStatusBar *StatusBarSystem = nullptr;
    QLabel *StatusPanel = nullptr;
    // How far a long text is laid out; hidden while no layout runs.
    QLabel *StatusLayoutPanel = nullptr;
    QLabel *LabelRegionPage = nullptr;
    QWidget *PanelRegionPage = nullptr;
    QMenu *MenuLanguage = nullptr;
    QMenu *PopupMenuTreeProgramList = nullptr;
    QToolButton *ToolButtonPreview = nullptr;
    // The option frames, one of each, on the property panel: made in
    // createOptionFrames() (after the rich-text editor, which the picture
    // frame uses, in buildOptionFrames()), unbound in releaseOptionFrames()
    // and bound in bindRegionFrame().
    TFrameOptionText *frmOptionText = nullptr;
    TFrameOptionFlashText *frmOptionFlashText = nullptr;
    TFrameOptionClock *frmOptionClock = nullptr;
    TFrameOptionWatch *frmOptionWatch = nullptr;
    TFrameOptionTiming *frmOptionTiming = nullptr;
    TFrameOptionProgram *frmOptionProgram = nullptr;
    TFrameOptionDynamicBackground *frmOptionDynamicBackground = nullptr;
    TFrameOptionTempreture *frmOptionTempreture = nullptr;
    TFrameOptionPicture *frmOptionPicture = nullptr;

    QAction *ActionNewProject = nullptr;
    QAction *ActionOpenProject = nullptr;
    QAction *ActionSaveProject = nullptr;
    QAction *ActionSaveAsProject = nullptr;
    QAction *ActionExit = nullptr;
    QAction *ActionAddMonitor = nullptr;
    QAction *ActionAddProgram = nullptr;
    QAction *ActionAddAmimateBackground = nullptr;
    QAction *ActionAddText = nullptr;
    QAction *ActionAddPicture = nullptr;
    QAction *ActionAddFlashText = nullptr;
    QAction *ActionAddClock = nullptr;
    QAction *ActionAddWatch = nullptr;
    QAction *ActionAddTiming = nullptr;
    QAction *ActionAddTempreture = nullptr;
    QAction *ActionModifyMonitorParams = nullptr;
    QAction *ActionNetworkSetting = nullptr;
    QAction *ActionProtocolSetDateTime = nullptr;
    QAction *ActionProtocolSetLight = nullptr;
    QAction *ActionProtocolQueryModel = nullptr;
    QAction *ActionProtocolOnOff = nullptr;
    QAction *ActionPreview = nullptr;
    QAction *ActionSend = nullptr;
    QAction *ActionExportToUsb = nullptr;
    QAction *ActionViewLog = nullptr;
    QAction *ActionGprsColonySetting = nullptr;
    QAction *ActionGprsColonySend = nullptr;
    QAction *ActionColonySend = nullptr;
    QAction *ActionSelectLanguage = nullptr;
    QAction *ActionShowDialogAbout = nullptr;
    QActionGroup *LanguageGroup = nullptr;

    QAction *mnuTreeProgramListMoveUp = nullptr;
    QAction *mnuTreeProgramListMoveDown = nullptr;
    QAction *mnuTreeProgramListDelete = nullptr;
    QAction *mnuTreeProgramListCopy = nullptr;
    QAction *mnuTreeProgramListPaste = nullptr;
    QAction *mnuTreeProgramListExpand = nullptr;
    QAction *mnuTreeProgramListCollapse = nullptr;
    QAction *mnuTreeProgramListRename = nullptr;
    QAction *mnuCopyLedFactory = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creation.
    // Queues FormShow once, to run after the events at hand.
    void queueFirstShow();
    void giveTheBottomPanelItsHeight();
    void buildActions();
    void buildMenus();
    void buildMainToolBar();
    void buildClientToolBar();
    void buildCentre();
    void buildPopupMenu();
    void connectPropertyPanel();
    void createOptionFrames();
    void fillFixedLists();
    // The rich-text editor and the option frames, once the language is there.
    void buildOptionFrames();
    void showPictureItem(TPictureRegionInfo *region);
    // The notes on the speed lists' first and last entries, in the language shown.
    void markSpeedLists();
    void buildLanguageMenu();
    bool createSingleInstances(const QString &appFolder);
    void fail(const QString &text, bool error);

    // Messages.
    QString classText(const char *key, const char *defaultText, const QVariantList &args = {}) const;
    QString deleteQuestion(int level, const QString &name) const;
    void warn(const QString &text);
    void inform(const QString &text);
    bool askYesNo(const QString &text, bool defaultYes);
    // `work` (a lambda or a member function) as a slot whose failure is told
    // in the window's warning box (SlotEdge).
    template <typename Work>
    auto guarded(Work work)
    {
        SlotEdge::Report report = [this](const QString &reason) { warn(reason); };
        if constexpr (std::is_member_function_pointer_v<Work>)
            return SlotEdge::Guarded(std::move(report), std::bind_front(work, this));
        else
            return SlotEdge::Guarded(std::move(report), std::move(work));
    }

    // The project.
    void projectChanged();
    bool askToSaveChanges();
    void clearProject();
    void installProject(std::unique_ptr<TLedFactoryList> project);
    void buildTree();
    TProgramTreeNode *buildDisplayNodes(TLedFactory *display, int data);
    TProgramTreeNode *buildProgramNodes(TProgramTreeNode *displayNode, TProgramInfo *program, int data);
    TProgramTreeNode *addRegionNode(TProgramTreeNode *programNode, TRegionInfo *region, int data);
    void connectRegion(TRegionInfo *region);
    void selectFirstNodeOf(TProgramTreeNode *displayNode);
    void rememberLastProject(const QString &fileName);
    // The progress of reading a large project file; null for a small one.
    std::unique_ptr<QProgressDialog> loadProgressFor(const QString &fileName);
    static constexpr int ProgressSteps = 1000;
    // Loads the file into a new project, guarded by the loading marker;
    // false after showing why it failed.
    bool readProject(const QString &fileName, TLedFactoryList &project);
    // The reading itself, with its progress shown while it lasts; the
    // message of its failure, if it failed.
    std::optional<QString> readProjectWithProgress(const QString &fileName, TLedFactoryList &project);
    // At start: true, after saying so, when the program ended while it loaded
    // this very file; it is then not loaded again by itself.
    bool skipInterruptedLoad(const QString &fileName);
    // At start: tells where each damaged settings file was kept.
    void reportDamagedSettings();
    // Once for a project loaded: its text regions hold rich text nested too
    // deep to keep all its formatting.
    void reportFlattenedText();
    bool isPreviewing() const;
    void showProjectTree();
    bool writeProject(const QString &fileName);
    // The lock of `fileName` for as long as it is open here (ProjectLock);
    // a command that is changing it is waited for. Null when another
    // program has it open (`holder` then says who) or when no lock can be
    // made there (a folder that cannot be written, where no save can be
    // made either).
    std::unique_ptr<SharedLock> lockProject(const QString &fileName, std::optional<LockHolder> &holder);
    // Holds the lock of the project file named now, telling the user when
    // another program has it open: the project is shown, not saved.
    void lockCurrentProject();

    // Tree editing.
    // Renames the GPRS group card of a display; false, after saying why when
    // the file could not be written, when the card was not renamed.
    bool renameGroupCard(const QString &oldName, const QString &newName);
    TProgramTreeNode *targetDisplayNodeForProgram();
    TProgramTreeNode *targetProgramNodeForRegion();
    void pasteRegion(TProgramTreeNode *copied, TProgramTreeNode *selected);
    void pasteProgram(TProgramTreeNode *copied, TProgramTreeNode *selected);
    void treeSelectionChanged();
    void startRename();
    std::uint8_t weekFormatOfLanguage() const;
    std::optional<QPoint> freePlaceIn(const TProgramInfo &program, int side) const;
    void reportNoFreePlace(const QString &name, int side);
    void addRegionByAction(int kind);
    void addDynamicBackground();
    // The sign-parameter dialog for a new display named `name`; false when
    // the user cancels.
    bool askNewDisplayParameters(const QString &name, MonitorSettings &values, TCardModelInfo &record);

    // Property panel.
    void writeRegionOption(TRegionInfo *region, int tag, QObject *sender);
    void writeFlashBorderOption(TRegionFlashBorder &border, int tag);
    // On the status bar: a position or size typed for a region (`tag` of the
    // property panel) did not fit and became `kept`.
    void reportAdjustedValue(int tag, int typed, int kept);
    // On the status bar: Return in a text region's editor starts no new line.
    void reportOneLineText();
    void enableFlashBorderControls();
    void showBaseInfo(TRegionInfo *region);
    void showProgramProperties(TProgramInfo *program);
    // The frames that edit regions; those with colour lists offer the sign's colours.
    QList<TOptionFrame *> regionOptionFrames() const;
    // Shows `shown` (null: none) of the frames on the frame holder.
    void showOptionFrame(TOptionFrame *shown);
    // Unbinds every frame: the node it edits may be going away.
    void releaseOptionFrames();
    void bindRegionFrame(TRegionInfo *region);
    void regionPageStep(int step);
    void alignRegion(void (TRegionInfo::*align)());
    TRegionInfo *selectedRegion() const;
    TRegionFlashBorder *selectedFlashBorder() const;

    // The preview.
    void startPreview();
    void stopPreview();
    void showPreviewButton(bool previewing);
    void updateMainToolButtons();
    // A region of the preview whose display mode names no entry effect; the
    // reports of one moment are shown together, once the preview has started.
    void reportUnknownDisplayMode(TRegionInfo *region);
    // On the status bar: a file that an item of the region shows is missing.
    void reportMissingFile(TRegionInfo *region, const QString &fileName);
    // On the status bar: a picture that an item of the region shows cannot be drawn.
    void reportPictureError(TRegionInfo *region, const QString &reason);
    void showPreviewReports();

    // The status bar keeps how to say its report, so that a change of
    // language says it again in the new language.
    using StatusReport = std::function<QString()>;
    void showStatusReport(StatusReport report, const QColor &color);
    // The layout progress of the project's regions, shown once the events
    // queued now have run (a region removed is gone by then).
    void queueLayoutProgress();
    void showLayoutProgress();
    void showAbout();
    // The single card commands (F5 to F8) for the current display's sign; they
    // and the sign set-up commands (F3, F4) are usable while a display is
    // current and does not preview.
    void openCardCommandDialog(CardCommandDialog kind);
    void enableCardCommands();
    void signEdited(const TMonitorInfo &sign, const QByteArray &before);
    // The current display, checked and saved for sending or exporting; null
    // (after saying why, where there is something to say) when it cannot go.
    TLedFactory *displayReadyForCard();

    // Documented state.
    bool FModified = false;
    bool m_bottomPanelSized = false;
    QString FCaptionBase;
    QString FProjectFileName;
    TLedFactory *FCurrentLedFactory = nullptr;
    bool FOpenNewRtfOnShow = false;
    bool FChangeHandlingOn = false;
    std::unique_ptr<TLedFactoryList> FLedFactoryList;
    TProgramTreeNode *FCopiedNode = nullptr;
    bool FFirstShow = true;
    bool m_firstShowQueued = false;
    TFrameMonitor *FFrameMonitor = nullptr;
    // The file the start did not load (skipInterruptedLoad); it stays the
    // current file name, and opening it by hand is allowed.
    QString FSkippedProject;
    // Held for FProjectFileName while it is open here; null when another
    // program has it open (a save takes it first) or there is no file.
    std::unique_ptr<SharedLock> m_projectLock;

    bool FTerminated = false;
    QDomDocument m_settingsDocument;
    QDomDocument m_languageDocument;
    std::unique_ptr<TLanguageHandler> m_language;
    std::unique_ptr<QtTranslations> m_qtTranslations;
    std::unique_ptr<TSystemConfigHandler> m_settings;
    std::unique_ptr<TCardModelInfoHandler> m_cardModels;
    std::unique_ptr<TModelViewFactory> m_viewFactory;
    TDlgRtfEditor *m_rtfEditor = nullptr;
    TProgramTreeNode *m_renamingNode = nullptr;
    QString m_renamingOldText;
    QList<QAction *> m_languageActions;

    // A button of the main toolbar and the command it runs (null: its own
    // click handler, usable while `available`).
    struct MainToolButton
    {
        QToolButton *button;
        QAction *command;
        bool available;
    };
    QList<MainToolButton> m_mainToolButtons;
    // The align and page buttons of the client toolbar.
    QList<QToolButton *> m_regionToolButtons;
    bool m_editingEnabled = true;
    QStringList m_previewReports;
    StatusReport m_statusReport;
    bool m_layoutProgressQueued = false;
};

// The window the program runs; null before it exists and after it is gone.
extern TMainForm *MainForm;
