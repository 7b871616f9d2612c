/*
 * Builds the editor's main window, starts the services it relies on and takes both down again. The
 * constructor makes the actions first, because menus and toolbar share them, then the language,
 * settings and card-model handlers, and last the preview's canvas factory and the option frames.
 * No project is read there: the first showing or painting queues FormShow, which picks the last or
 * the default project. Closing goes through FormCloseQuery, which stops a preview and asks about
 * unsaved changes. FTerminated marks a start that failed, FFirstShow that the project is still to
 * be chosen, and FModified that there are changes to save.
 */
#include "main.h"

#include "CardCommandDialogs.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "PreviewPages.h"
#include "ProjectLoadMarker.h"
#include "QtTranslations.h"
#include "UiServices.h"
#include "mainShared.h"
#include "uCardModelInfo.h"
#include "uDialogAbout.h"
#include "uDialogRtfEditor.h"
#include "uDialogSystemResources.h"
#include "uLogHandler.h"
#include "uFrameOptionPicture.h"
#include "uFrameMonitor.h"
#include "uLedFactory.h"
#include "uModelViewFactory.h"
#include "uMonitorInfo.h"
#include "uProjectTreeNode.h"
#include "uProgramInfo.h"
#include "uRegionInfo.h"
#include "uRegionPropertyPanel.h"
#include "uSystemConfigHandler.h"
#include "TextFormat.h"
#include "uRegionKinds.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// The main form is implemented over several files, one per job: this one holds
// its life cycle (creation, first showing, closing, language, About);
// mainProjectTree.cpp the project (New, Open, Save), its tree and lookups;
// mainTreeEditing.cpp adding, deleting, copying, pasting, renaming and moving
// nodes; mainCommands.cpp the card commands, send, USB export, the preview
// command and the status bar; mainPropertyPanel.cpp the property panel, the
// preview frame and the client toolbar.

using MainFormDetail::u;

// Set by the constructor once the widgets stand and cleared by the destructor, so it is null
// before the first window and after the last. It does not own the window.
TMainForm *MainForm = nullptr;

namespace {

// A timer's unit labels are the chosen language's texts: its regions draw
// them again, on every display, shown or not.
void redrawLanguageTexts(TLedFactoryList &project)
{
    // Goes through the whole project rather than the selected display, and repaints only the
    // rtTiming regions; the others keep the drawing they have.
    for (TLedFactory *display : project) {
        for (TProgramInfo *program : display->Programs()) {
            for (TRegionInfo *region : program->Regions()) {
                if (region->Kind == rtTiming)
                    region->Repaint();
            }
        }
    }
}

// Makes an action that `parent` owns and deletes. Without a shortcut the action keeps an empty key
// sequence, as the popup's entries and the language entries do.
QAction *makeAction(QObject *parent, const char *name, const QString &text, const QKeySequence &shortcut = {})
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

} // namespace

// --- creation --------------------------------------------------------------

TMainForm::TMainForm(const QString &appFolder)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(u("Orvan图文编辑软件"));
    setMinimumSize(121, 55);
    resize(1028, 665);

    // The order matters: menus and toolbar take the action pointers, and buildPopupMenu connects
    // to the tree that buildCentre makes. buildMenus also creates LanguageGroup, which
    // buildLanguageMenu fills at the end of the constructor.
    buildActions();
    buildMenus();
    buildMainToolBar();
    buildCentre();
    buildPopupMenu();
    MainForm = this;

    // Set before the handlers are created, because the constructor may return early below.
    // FormShow then finds FTerminated set and leaves the project alone.
    FFirstShow = true;
    FCurrentLedFactory = nullptr;
    RegisterRegionKinds();
    // After a failed start the window exists without view factory, option frames or language
    // entries. The destructor therefore has to cope with members that were never filled.
    if (!createSingleInstances(appFolder))
        return;

    // The preview's panel carries every canvas the model makes.
    m_viewFactory = std::make_unique<TModelViewFactory>(FFrameMonitor->PanelProgramMonitor);
    // The factory is installed for the whole program while this window owns it, so the destructor
    // has to withdraw it before the object goes.
    ModelViews::Install(m_viewFactory.get());
    FChangeHandlingOn = true;
    buildOptionFrames();
    connectPropertyPanel();
    createOptionFrames();
    fillFixedLists();
    FModified = false;
    FCopiedNode = nullptr;

    // Runs after the last control is built, so that it meets them all. The language entries are
    // added only afterwards, and their names stay as the language handler lists them.
    TLanguageTranslator().TranslateForm(this);
    buildLanguageMenu();
    FCaptionBase = m_language->GetFormCaption(this, u("Orvan图文编辑软件"));
    UpdateCaption();
}

// Takes things down roughly in the reverse order of their making: the project, the workers that
// may still read the handlers, the view factory, and then the handlers themselves. Moving a
// handler's reset further up would pull it away from something that still uses it.
TMainForm::~TMainForm()
{
    // Canvases live on the preview panel: the project goes before the widgets.
    if (treeProgramList) {
        // Clearing the tree changes its current item, which would call treeSelectionChanged on a
        // window that is half gone. The blocker keeps that signal back.
        const QSignalBlocker blocker(treeProgramList);
        treeProgramList->clear();
    }
    // The current display belongs to the project freed below, so this pointer and the preview
    // frame's display are dropped before it.
    FCurrentLedFactory = nullptr;
    if (FFrameMonitor)
        FFrameMonitor->ForgetDisplay();
    FLedFactoryList.reset();
    // The regions' layouts were cancelled with them, but a worker may still
    // be on its way out, reading the settings, card models and texts of this
    // window (a failure's message is in its language): they go after it.
    TPreviewPages::WaitForWorkers();
    // Withdraws the factory only when it is still this window's own; one that someone else
    // installed since then stays.
    if (ModelViews::Factory() == m_viewFactory.get())
        ModelViews::Install(nullptr);
    if (m_settings) {
        // Both callbacks lead back into this window, and the scan-set one holds a bare `this`.
        // They are emptied first, so that nothing calls them while the rest is taken down.
        m_settings->SetStatusReportPoster({});
        m_settings->SetOnScanSetDeleted({});
    }
    m_cardModels.reset();
    m_settings.reset();
    m_language.reset();
    // Another window may have taken over the global pointer in the meantime; then it is left as it
    // is.
    if (MainForm == this)
        MainForm = nullptr;
}

// Creates the handlers in the order of their needs: the language first, since a failure is
// reported in it, then the settings, and then the card models, which are read from the settings'
// config folder. Returns false after fail() has told the user, and the constructor then stops.
bool TMainForm::createSingleInstances(const QString &appFolder)
{
    TLanguageHandler::Environment environment = TLanguageHandler::Environment::system();
    environment.rootFolder = appFolder;
    m_language = std::make_unique<TLanguageHandler>(&m_languageDocument, this, environment);
    TLanguageHandler::SetInstance(m_language.get());
    m_qtTranslations = std::make_unique<QtTranslations>();
    // Qt brings its own texts, such as those of its standard dialogs. They are chosen by the same
    // language code, here and again in SelectLanguage, so that the two do not drift apart.
    m_qtTranslations->Select(m_language->GetCurrentLanguageCode());
    // Needed this early because fail() uses it as the title of its message. The constructor reads
    // it again after the form is translated.
    FCaptionBase = m_language->GetFormCaption(this, u("Orvan图文编辑软件"));

    FLedFactoryList = std::make_unique<TLedFactoryList>();
    // Changes in the project reach the window through this one callback. The argument is ignored,
    // since projectChanged needs no sender.
    FLedFactoryList->SetOnChange([this](void *) { projectChanged(); });

    m_settings = std::make_unique<TSystemConfigHandler>(appFolder);
    // Settings that do not load are reported as a warning, with the handler's own text, yet they
    // still end the start. The handler is made the shared instance only after it has loaded.
    if (!m_settings->LoadSettings()) {
        fail(m_settings->InitFailureText(), false);
        return false;
    }
    TSystemConfigHandler::SetInstance(m_settings.get());
    // A report may be posted shortly before the window goes. The callback therefore holds a
    // guarded pointer instead of `this`, and tests it again when the queued call runs.
    QPointer<TMainForm> self(this);
    m_settings->SetStatusReportPoster([self](int code, const QString &detail) {
        // Any thread: the code is shown by the GUI thread, in posting order.
        QMetaObject::invokeMethod(
            self.data(), [self, code, detail] {
                if (self)
                    self->ShowStatus(code, detail);
            },
            Qt::QueuedConnection);
    });
    // Unlike the status poster, this callback captures `this` directly, so it relies on the
    // destructor emptying it before the window is gone.
    m_settings->SetOnScanSetDeleted([this](int index) { ScanSetDeleted(index); });

    m_cardModels = std::make_unique<TCardModelInfoHandler>(m_settings->GetConfigFolder());
    // Without a single card model the start is given up: the error is shown and the handler is not
    // made the shared instance.
    if (m_cardModels->ModelNames().isEmpty()) {
        fail(classText("Messages.LoadSystemConfigFail", "加载系统配置失败！"), true);
        return false;
    }
    TCardModelInfoHandler::SetInstance(m_cardModels.get());
    return true;
}

// Reports why the start failed and sets FTerminated, which keeps FormShow from loading or creating
// a project. It does not close the window.
void TMainForm::fail(const QString &text, bool error)
{
    UiServices::instance().showMessage(this, error ? UiServices::Icon::Error : UiServices::Icon::Warning, text,
                                       FCaptionBase);
    FTerminated = true;
}

void TMainForm::buildActions()
{
    ActionNewProject = makeAction(this, "ActionNewProject", u("新建工程(&N)"));
    ActionOpenProject = makeAction(this, "ActionOpenProject", u("打开(&O)"));
    // QKeySequence::Save stands for the platform's own save shortcut, Ctrl+S on Windows, while the
    // other shortcuts here are fixed keys.
    ActionSaveProject = makeAction(this, "ActionSaveProject", u("保存(&S)"), QKeySequence::Save);
    ActionSaveAsProject = makeAction(this, "ActionSaveAsProject", u("另存为..."));
    ActionExit = makeAction(this, "ActionExit", u("退出(&E)"));
    ActionAddMonitor = makeAction(this, "ActionAddMonitor", u("屏幕"));
    // Ctrl+0 to Ctrl+8 add a program, a moving background and the kinds of region; F3 to F11 below
    // serve the sign, card and output commands. A new action must not reuse one of these keys: Qt
    // treats a shortcut held by two enabled actions as ambiguous and triggers neither.
    ActionAddProgram = makeAction(this, "ActionAddProgram", u("节目"), QKeySequence(Qt::CTRL | Qt::Key_0));
    ActionAddAmimateBackground =
        makeAction(this, "ActionAddAmimateBackground", u("动态背景"), QKeySequence(Qt::CTRL | Qt::Key_1));
    ActionAddText = makeAction(this, "ActionAddText", u("字幕"), QKeySequence(Qt::CTRL | Qt::Key_2));
    ActionAddPicture = makeAction(this, "ActionAddPicture", u("图文"), QKeySequence(Qt::CTRL | Qt::Key_3));
    ActionAddFlashText = makeAction(this, "ActionAddFlashText", u("炫动字"), QKeySequence(Qt::CTRL | Qt::Key_4));
    ActionAddClock = makeAction(this, "ActionAddClock", u("时钟"), QKeySequence(Qt::CTRL | Qt::Key_5));
    ActionAddWatch = makeAction(this, "ActionAddWatch", u("表盘"), QKeySequence(Qt::CTRL | Qt::Key_6));
    ActionAddTiming = makeAction(this, "ActionAddTiming", u("计时"), QKeySequence(Qt::CTRL | Qt::Key_7));
    ActionAddTempreture = makeAction(this, "ActionAddTempreture", u("温度"), QKeySequence(Qt::CTRL | Qt::Key_8));
    ActionModifyMonitorParams = makeAction(this, "ActionModifyMonitorParams", u("屏体参数"), QKeySequence(Qt::Key_F3));
    ActionNetworkSetting = makeAction(this, "ActionNetworkSetting", u("通讯参数"), QKeySequence(Qt::Key_F4));
    ActionProtocolSetDateTime = makeAction(this, "ActionProtocolSetDateTime", u("校时"), QKeySequence(Qt::Key_F5));
    ActionProtocolSetLight = makeAction(this, "ActionProtocolSetLight", u("亮度调节"), QKeySequence(Qt::Key_F6));
    ActionProtocolQueryModel = makeAction(this, "ActionProtocolQueryModel", u("请求型号"), QKeySequence(Qt::Key_F7));
    ActionProtocolOnOff = makeAction(this, "ActionProtocolOnOff", u("软件开关屏"), QKeySequence(Qt::Key_F8));
    ActionPreview = makeAction(this, "ActionPreview", u("预览"), QKeySequence(Qt::Key_F9));
    ActionSend = makeAction(this, "ActionSend", u("发送"), QKeySequence(Qt::Key_F10));
    ActionExportToUsb = makeAction(this, "ActionExportToUsb", u("导入U盘"), QKeySequence(Qt::Key_F11));
    ActionViewLog = makeAction(this, "ActionViewLog", u("查看日志"));
    ActionGprsColonySetting = makeAction(this, "ActionGprsColonySetting", u("服务器配置"));
    ActionGprsColonySend = makeAction(this, "ActionGprsColonySend", u("集群管理"));
    ActionColonySend = makeAction(this, "ActionColonySend", u("集群发送管理"));
    ActionSelectLanguage = makeAction(this, "ActionSelectLanguage", u("自动选择"));
    ActionShowDialogAbout = makeAction(this, "ActionShowDialogAbout", u("关于(&A)"));
    // The shortcuts work wherever the focus is in the window.
    addActions(findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly));

    // Handlers are wrapped in guarded(), so that an exception in a command ends there and does not
    // travel through Qt's signal code; closeEvent counts on the same behaviour.
    connect(ActionNewProject, &QAction::triggered, this, guarded(&TMainForm::NewProject));
    connect(ActionOpenProject, &QAction::triggered, this, guarded(&TMainForm::OpenProject));
    // Ignored while a preview runs. The test stands in the lambda here, as it does for adding a
    // display or a program; commands connected directly to a method leave it to that method.
    connect(ActionSaveProject, &QAction::triggered, this, guarded([this] {
        if (!isPreviewing())
            SaveProject();
    }));
    connect(ActionSaveAsProject, &QAction::triggered, this, guarded([this] { SaveProjectAs({}); }));
    connect(ActionExit, &QAction::triggered, this, &QWidget::close);
    connect(ActionAddMonitor, &QAction::triggered, this, guarded([this] {
        if (!isPreviewing())
            AddDisplay(false, true);
    }));
    connect(ActionAddProgram, &QAction::triggered, this, guarded([this] {
        if (!isPreviewing())
            AddProgram(true);
    }));
    connect(ActionAddAmimateBackground, &QAction::triggered, this, guarded(&TMainForm::addDynamicBackground));
    const std::pair<QAction *, int> regionActions[] = {
        {ActionAddText, rtText},         {ActionAddPicture, rtPicture}, {ActionAddClock, rtClock},
        {ActionAddWatch, rtWatch},       {ActionAddFlashText, rtFlashText}, {ActionAddTiming, rtTiming},
        {ActionAddTempreture, rtTempreture},
    };
    for (const auto &[action, kind] : regionActions) {
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy. It
        // has to be captured by value, because the array is gone by the time the action is
        // triggered.
        const int regionKind = kind;
        connect(action, &QAction::triggered, this, guarded([this, regionKind] { addRegionByAction(regionKind); }));
    }
    connect(ActionShowDialogAbout, &QAction::triggered, this, guarded(&TMainForm::showAbout));
    connect(ActionSend, &QAction::triggered, this, guarded(&TMainForm::ActionSendExecute));
    connect(ActionExportToUsb, &QAction::triggered, this, guarded(&TMainForm::ActionExportToUsbExecute));
    connect(ActionViewLog, &QAction::triggered, this, guarded(&TMainForm::ViewLog));
    connect(ActionPreview, &QAction::triggered, this, guarded(&TMainForm::ActionPreviewExecute));
    connect(ActionModifyMonitorParams, &QAction::triggered, this,
            guarded(&TMainForm::ActionModifyMonitorParamsExecute));
    connect(ActionNetworkSetting, &QAction::triggered, this, guarded(&TMainForm::ActionNetworkSettingExecute));
    connect(ActionGprsColonySend, &QAction::triggered, this, guarded(&TMainForm::ActionGprsColonySendExecute));
    connect(ActionGprsColonySetting, &QAction::triggered, this, guarded(&TMainForm::ActionGprsColonySettingExecute));
    connect(ActionColonySend, &QAction::triggered, this, guarded(&TMainForm::ActionColonySendExecute));
    const std::pair<QAction *, CardCommandDialog> cardCommands[] = {
        {ActionProtocolSetDateTime, CardCommandDialog::SetDateTime},
        {ActionProtocolSetLight, CardCommandDialog::SetLight},
        {ActionProtocolQueryModel, CardCommandDialog::QueryModel},
        {ActionProtocolOnOff, CardCommandDialog::OnOff},
    };
    for (const auto &[action, kind] : cardCommands) {
        // Copied for the same reason as the region kind above: the lambda outlives both the loop
        // and its table.
        const CardCommandDialog dialog = kind;
        connect(action, &QAction::triggered, this, guarded([this, dialog] { openCardCommandDialog(dialog); }));
    }
    enableCardCommands();
}

void TMainForm::buildMenus()
{
    ActionManagerMain = new QMenuBar(this);
    ActionManagerMain->setObjectName(QStringLiteral("ActionManagerMain"));
    setMenuBar(ActionManagerMain);

    QMenu *file = ActionManagerMain->addMenu(u("文件(&F)"));
    file->addActions({ActionNewProject, ActionOpenProject});
    file->addSeparator();
    file->addActions({ActionSaveProject, ActionSaveAsProject});
    file->addSeparator();
    file->addAction(ActionExit);

    QMenu *insert = ActionManagerMain->addMenu(u("插入(&I)"));
    insert->addActions({ActionAddMonitor, ActionAddProgram, ActionAddAmimateBackground});
    insert->addSeparator();
    insert->addActions({ActionAddText, ActionAddPicture, ActionAddFlashText, ActionAddClock, ActionAddWatch,
                        ActionAddTiming, ActionAddTempreture});

    QMenu *settings = ActionManagerMain->addMenu(u("设置(&S)"));
    settings->addActions({ActionModifyMonitorParams, ActionNetworkSetting});
    settings->addSeparator();
    // Entries without a command.
    settings->addAction(u("修改卡IP"))->setEnabled(false);

    QMenu *debug = ActionManagerMain->addMenu(u("调试(&D)"));
    debug->addActions({ActionProtocolSetDateTime, ActionProtocolSetLight, ActionProtocolQueryModel,
                       ActionProtocolOnOff});
    debug->addSeparator();
    debug->addActions({ActionPreview, ActionSend, ActionExportToUsb});
    debug->addSeparator();
    debug->addAction(ActionViewLog);

    QMenu *colony = ActionManagerMain->addMenu(u("集群(&C)"));
    colony->addActions({ActionGprsColonySetting, ActionGprsColonySend});

    MenuLanguage = ActionManagerMain->addMenu(u("语言(&L)"));
    MenuLanguage->setObjectName(QStringLiteral("MenuLanguage"));
    // Ties the language entries together so that one at a time is checked. Each carries its
    // language index in the "tag" property; 0 is the automatic choice.
    LanguageGroup = new QActionGroup(this);
    LanguageGroup->setExclusive(true);
    ActionSelectLanguage->setCheckable(true);
    ActionSelectLanguage->setProperty("tag", 0);
    LanguageGroup->addAction(ActionSelectLanguage);
    MenuLanguage->addAction(ActionSelectLanguage);
    // Connected once to the group instead of to each entry, so the languages that
    // buildLanguageMenu adds later are served as well. The tag of the chosen entry is the index
    // SelectLanguage receives.
    connect(LanguageGroup, &QActionGroup::triggered, this,
            guarded([this](QAction *action) { SelectLanguage(action->property("tag").toInt()); }));

    // Added to the bar itself rather than to a menu, so one click on it opens the dialog.
    ActionManagerMain->addAction(ActionShowDialogAbout);
}

void TMainForm::buildMainToolBar()
{
    ToolBarMain = new QToolBar(this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarMain->setMovable(false);
    ToolBarMain->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, ToolBarMain);

    // Each button runs its command and follows its command's enabled state
    // (updateMainToolButtons); the captions are the toolbar's own (short) texts.
    auto button = [this](const char *name, const QString &text, QAction *action, QStyle::StandardPixmap icon,
                         bool available = true) {
        auto *toolButton = new QToolButton(ToolBarMain);
        toolButton->setObjectName(QString::fromLatin1(name));
        toolButton->setText(text);
        toolButton->setToolTip(text);
        toolButton->setIcon(style()->standardIcon(icon));
        toolButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolButton->setMinimumSize(71, 60);
        // A button without an action (delete, card search) gets its own click handler below. The
        // others are wired by hand instead of with setDefaultAction, which would replace the
        // button's caption with the action's: "USB" would become "导入U盘".
        if (action) {
            connect(toolButton, &QToolButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::changed, this, &TMainForm::updateMainToolButtons);
        }
        ToolBarMain->addWidget(toolButton);
        // updateMainToolButtons works from this list, so a button made without this helper would
        // not follow its command.
        m_mainToolButtons.append({toolButton, action, available});
        return toolButton;
    };
    button("ToolButtonAddProgram", u("节目"), ActionAddProgram, QStyle::SP_FileDialogNewFolder);
    button("ToolButtonAddAmimateBackground", u("动态背景"), ActionAddAmimateBackground, QStyle::SP_DesktopIcon);
    ToolBarMain->addSeparator();
    button("ToolButtonAddPicture", u("图文"), ActionAddPicture, QStyle::SP_FileDialogContentsView);
    button("ToolButtonAddText", u("字幕"), ActionAddText, QStyle::SP_FileDialogDetailedView);
    ToolBarMain->addSeparator();
    button("ToolButtonAddFlashText", u("炫动字"), ActionAddFlashText, QStyle::SP_DialogHelpButton);
    button("ToolButtonAddClock", u("时钟"), ActionAddClock, QStyle::SP_BrowserReload);
    button("ToolButtonAddWatch", u("表盘"), ActionAddWatch, QStyle::SP_DialogResetButton);
    ToolBarMain->addSeparator();
    QToolButton *remove = button("ToolButtonDelete", u("删除"), nullptr, QStyle::SP_TrashIcon);
    connect(remove, &QToolButton::clicked, this, guarded([this] {
        if (!isPreviewing())
            DeleteSelectedNode();
    }));
    ToolBarMain->addSeparator();
    ToolButtonPreview = button("ToolButtonPreview", u("预览"), ActionPreview, QStyle::SP_MediaPlay);
    button("ToolButtonSend", u("发送"), ActionSend, QStyle::SP_ArrowForward);
    ToolBarMain->addSeparator();
    button("ToolButtonUsb", u("USB"), ActionExportToUsb, QStyle::SP_DriveFDIcon);
    QToolButton *searchCard = button("ToolButtonSearchCard", u("查屏"), nullptr, QStyle::SP_FileDialogInfoView);
    connect(searchCard, &QToolButton::clicked, this, guarded(&TMainForm::ToolButtonSearchCardClick));
    // enableCardCommands already ran in buildActions, before any button could hear of a change.
    // This call brings the new buttons in line with their commands.
    updateMainToolButtons();
}

void TMainForm::buildCentre()
{
    // Made without a parent, like the other panels here: the splitter, layout or scroll area that
    // takes the widget in becomes its parent and deletes it.
    PanelLeft = new QWidget;
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setMinimumWidth(60);
    auto *leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    btnProgramList = new QPushButton(u("节目管理"), PanelLeft);
    btnProgramList->setObjectName(QStringLiteral("btnProgramList"));
    treeProgramList = new QTreeWidget(PanelLeft);
    treeProgramList->setObjectName(QStringLiteral("treeProgramList"));
    treeProgramList->setHeaderHidden(true);
    treeProgramList->setIndentation(19);
    // Makes the tree emit customContextMenuRequested instead of handling the click itself;
    // buildPopupMenu connects that signal to the popup.
    treeProgramList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt opens no editor on a double click or key press, so a rename begins only where the program
    // asks for it. That lets m_renamingNode tell a rename from other changes to an item.
    treeProgramList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter lets the window's eventFilter see the Delete key before the tree does.
    treeProgramList->installEventFilter(this);
    treePictures = new QTreeWidget(PanelLeft);
    treePictures->setObjectName(QStringLiteral("treePictures"));
    treePictures->setHeaderHidden(true);
    // The picture library's categories, numbered in this order.
    const std::pair<QString, QStringList> groups[] = {
        {u("图片"),
         {u("奥运"), u("标识"), u("箭头总汇"), u("静态标识"), u("星与旗帜"), u("特殊字符"), u("符号"), u("生活")}},
        {u("动画"), {u("标识动画"), u("表情")}},
    };
    // The order of the table is part of its meaning: the click handler below counts nodes to get a
    // category's number, so a category inserted in the middle shifts the ones after it.
    for (const auto &[group, categories] : groups) {
        auto *groupNode = new QTreeWidgetItem(treePictures, {group});
        for (const QString &category : categories)
            new QTreeWidgetItem(groupNode, {category});
    }
    treePictures->expandAll();
    // Both trees share the space between the two buttons and one is shown at a time; the window
    // starts with the project tree.
    treePictures->hide();
    connect(treePictures, &QTreeWidget::itemClicked, this, guarded([this](QTreeWidgetItem *node) {
        // A group heading has no parent and stands for no category, so a click on it does nothing.
        if (!node->parent())
            return;
        // Counts the categories before the clicked one, in tree order and without the headings.
        // The first entry "奥运" gives 0; "标识动画", first in the second group, has eight categories
        // and two headings before it and gives 8.
        int category = 0;
        for (QTreeWidgetItemIterator it(treePictures); *it && *it != node; ++it)
            category += (*it)->parent() ? 1 : 0;
        OpenPictureLibrary(category, node->text(0));
    }));
    btnPictures = new QPushButton(u("图片资源库"), PanelLeft);
    btnPictures->setObjectName(QStringLiteral("btnPictures"));
    leftLayout->addWidget(btnProgramList);
    leftLayout->addWidget(treeProgramList, 1);
    leftLayout->addWidget(treePictures, 1);
    leftLayout->addWidget(btnPictures);
    // Opens the picture library by swapping the trees and moving its button to the top of the
    // panel, so that the tree unfolds beneath both buttons. When the library is already open, a
    // click changes nothing.
    connect(btnPictures, &QPushButton::clicked, this, [this, leftLayout] {
        if (treePictures->isVisible())
            return;
        treeProgramList->hide();
        treePictures->show();
        leftLayout->removeWidget(btnPictures);
        leftLayout->insertWidget(0, btnPictures);
    });
    connect(btnProgramList, &QPushButton::clicked, this, &TMainForm::showProjectTree);
    connect(treeProgramList, &QTreeWidget::currentItemChanged, this, guarded(&TMainForm::treeSelectionChanged));
    // An edit closed without a change (Escape) ends the rename too.
    connect(treeProgramList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { m_renamingNode = nullptr; });
    // The signal comes for any change to an item, also for those the program makes, so only the
    // node being renamed is let through. An editor commits its text before it closes, so
    // m_renamingNode is still set when a real rename arrives here.
    connect(treeProgramList, &QTreeWidget::itemChanged, this, guarded([this](QTreeWidgetItem *item) {
        if (item != m_renamingNode)
            return;
        // The editor wrote the new text already; the rename decides whether it stays.
        TProgramTreeNode *node = m_renamingNode;
        // Cleared before the rename goes on, so that changes RenameNode may make to the item are
        // not taken for another edit.
        m_renamingNode = nullptr;
        const QString newText = item->text(0);
        {
            // Puts the old name back without setting off itemChanged again. When "A" is edited to
            // "B", RenameNode is called with "B" while the item shows "A" once more, so a refused
            // name needs no undoing.
            const QSignalBlocker blocker(treeProgramList);
            item->setText(0, m_renamingOldText);
        }
        RenameNode(node, newText);
    }));

    buildClientToolBar();
    FFrameMonitor = new TFrameMonitor;
    ScrollBoxMonitor = new QScrollArea;
    ScrollBoxMonitor->setObjectName(QStringLiteral("ScrollBoxMonitor"));
    ScrollBoxMonitor->setBackgroundRole(QPalette::Mid);
    ScrollBoxMonitor->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the frame. FFrameMonitor is therefore a plain pointer
    // that must not be deleted here.
    ScrollBoxMonitor->setWidget(FFrameMonitor);
    // Parent of hidden rich-text controls that later work places here.
    PanelRtfMaker = new QWidget(ScrollBoxMonitor);
    PanelRtfMaker->setObjectName(QStringLiteral("PanelRtfMaker"));
    PanelRtfMaker->hide();
    auto *client = new QWidget;
    client->setObjectName(QStringLiteral("PanelClient"));
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(ToolBarClient);
    clientLayout->addWidget(ScrollBoxMonitor, 1);

    PanelBottom = new QWidget;
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    auto *bottomLayout = new QVBoxLayout(PanelBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    PanelMonitorParams = new TMonitorParamsPanel(PanelBottom);
    ScrollBoxRegionParams = new QScrollArea(PanelBottom);
    ScrollBoxRegionParams->setObjectName(QStringLiteral("ScrollBoxRegionParams"));
    // Lets the region panel grow with the scroll area and scroll only when it no longer fits.
    ScrollBoxRegionParams->setWidgetResizable(true);
    PanelRegionParams = new TRegionPropertyPanel(nullptr);
    ScrollBoxRegionParams->setWidget(PanelRegionParams);
    // The sign's panel and the region's panel share the bottom area; the region's stays hidden
    // until there is something to show in it.
    ScrollBoxRegionParams->hide();
    bottomLayout->addWidget(PanelMonitorParams);
    bottomLayout->addWidget(ScrollBoxRegionParams);

    auto *topSplitter = new QSplitter(Qt::Horizontal);
    topSplitter->setObjectName(QStringLiteral("SplitterLeft"));
    topSplitter->addWidget(PanelLeft);
    topSplitter->addWidget(client);
    // Extra width goes to the preview side, and the tree keeps its width when the window grows.
    topSplitter->setStretchFactor(1, 1);
    // 200 and 828 add up to 1028, the width the constructor gives the window. If one of them
    // changes, the other should follow.
    topSplitter->setSizes({200, 828});
    // The bottom panel runs under the tree as well: the groups of a node need
    // the window's whole width at its first size.
    SplitterBottom = new QSplitter(Qt::Vertical);
    SplitterBottom->setObjectName(QStringLiteral("SplitterBottom"));
    SplitterBottom->addWidget(topSplitter);
    SplitterBottom->addWidget(PanelBottom);
    // The upper half takes the extra height and the bottom panel keeps its own.
    SplitterBottom->setStretchFactor(0, 1);
    SplitterBottom->setStretchFactor(1, 0);
    setCentralWidget(SplitterBottom);

    StatusBarSystem = new QStatusBar(this);
    StatusBarSystem->setObjectName(QStringLiteral("StatusBarSystem"));
    StatusPanel = new QLabel(StatusBarSystem);
    StatusPanel->setObjectName(QStringLiteral("StatusBarSystemPanel"));
    // At least the one panel's 300 pixels, and the whole bar for a longer text.
    StatusPanel->setMinimumWidth(300);
    StatusBarSystem->addWidget(StatusPanel, 1);
    StatusLayoutPanel = new QLabel(StatusBarSystem);
    StatusLayoutPanel->setObjectName(QStringLiteral("StatusBarLayoutPanel"));
    StatusLayoutPanel->hide();
    // A permanent widget sits at the right end and is not covered by the bar's temporary messages.
    StatusBarSystem->addPermanentWidget(StatusLayoutPanel);
    setStatusBar(StatusBarSystem);
}

void TMainForm::buildPopupMenu()
{
    PopupMenuTreeProgramList = new QMenu(this);
    PopupMenuTreeProgramList->setObjectName(QStringLiteral("PopupMenuTreeProgramList"));
    auto entry = [this](const char *name, const QString &text) {
        // The entries belong to the popup and not to the window, and they have no shortcuts: they
        // can be reached only through the menu.
        QAction *action = makeAction(PopupMenuTreeProgramList, name, text);
        PopupMenuTreeProgramList->addAction(action);
        return action;
    };
    mnuTreeProgramListMoveUp = entry("mnuTreeProgramListMoveUp", u("上移"));
    mnuTreeProgramListMoveDown = entry("mnuTreeProgramListMoveDown", u("下移"));
    PopupMenuTreeProgramList->addSeparator();
    mnuTreeProgramListDelete = entry("mnuTreeProgramListDelete", u("删除"));
    mnuTreeProgramListCopy = entry("mnuTreeProgramListCopy", u("复制"));
    mnuTreeProgramListPaste = entry("mnuTreeProgramListPaste", u("粘贴"));
    PopupMenuTreeProgramList->addSeparator();
    mnuTreeProgramListExpand = entry("mnuTreeProgramListExpand", u("展开"));
    mnuTreeProgramListCollapse = entry("mnuTreeProgramListCollapse", u("收起"));
    PopupMenuTreeProgramList->addSeparator();
    mnuTreeProgramListRename = entry("mnuTreeProgramListRename", u("重命名"));
    PopupMenuTreeProgramList->addSeparator();
    mnuCopyLedFactory = entry("mnuCopyLedFactory", u("克隆屏幕"));

    // The argument is the direction: -1 moves the node towards the top and 1 towards the bottom.
    connect(mnuTreeProgramListMoveUp, &QAction::triggered, this, guarded([this] { MoveSelectedNode(-1); }));
    connect(mnuTreeProgramListMoveDown, &QAction::triggered, this, guarded([this] { MoveSelectedNode(1); }));
    connect(mnuTreeProgramListDelete, &QAction::triggered, this, guarded(&TMainForm::DeleteSelectedNode));
    connect(mnuTreeProgramListCopy, &QAction::triggered, this, guarded(&TMainForm::CopySelectedNode));
    connect(mnuTreeProgramListPaste, &QAction::triggered, this, guarded(&TMainForm::PasteNode));
    connect(mnuTreeProgramListExpand, &QAction::triggered, this, [this] {
        // Without a current node, as in an empty tree, the entry does nothing; collapsing below
        // tests the same.
        if (QTreeWidgetItem *node = treeProgramList->currentItem())
            node->setExpanded(true);
    });
    connect(mnuTreeProgramListCollapse, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem *node = treeProgramList->currentItem())
            node->setExpanded(false);
    });
    connect(mnuTreeProgramListRename, &QAction::triggered, this, &TMainForm::startRename);
    connect(mnuCopyLedFactory, &QAction::triggered, this, guarded(&TMainForm::CloneDisplay));
    connect(treeProgramList, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The node under the mouse is the one the popup acts on.
        if (QTreeWidgetItem *node = treeProgramList->itemAt(position))
            treeProgramList->setCurrentItem(node);
        // Must follow the change of the current node above, because the entries are set for the
        // node that is current now. A click on empty space leaves the former node current.
        UpdatePopupMenu();
        // For a scrolling view the position is given relative to its viewport and not to the
        // widget, so the viewport has to do the conversion.
        PopupMenuTreeProgramList->popup(treeProgramList->viewport()->mapToGlobal(position));
    });
}

void TMainForm::buildLanguageMenu()
{
    const QStringList &names = m_language->Names();
    // Starts at 1 because entry 0 is the automatic choice that buildMenus already put into the
    // group. With three names, tags 1 and 2 are added here, and an action's place in the group
    // equals its language index.
    for (int index = 1; index < names.size(); ++index) {
        QAction *action = makeAction(this, "", names.at(index));
        action->setObjectName(QString());
        action->setCheckable(true);
        action->setProperty("tag", index);
        LanguageGroup->addAction(action);
        MenuLanguage->addAction(action);
        m_languageActions.append(action);
    }
    // Looks the current language up by position, which holds as long as entries join the group in
    // index order. An index outside the list leaves them all unchecked.
    const QList<QAction *> entries = LanguageGroup->actions();
    const int current = m_language->Index();
    // setChecked emits toggled but not triggered, so marking the current language does not start a
    // language change.
    if (current >= 0 && current < entries.size())
        entries.at(current)->setChecked(true);
}

// --- messages --------------------------------------------------------------

QString TMainForm::classText(const char *key, const char *defaultText, const QVariantList &args) const
{
    // Texts are looked up in the window's own section, "TMainForm"; the Chinese text at the call
    // goes along as the default.
    return SectionText("TMainForm", key, defaultText, args);
}

void TMainForm::warn(const QString &text)
{
    UiServices::instance().showMessage(this, UiServices::Icon::Warning, text, FCaptionBase);
}

void TMainForm::inform(const QString &text)
{
    UiServices::instance().showMessage(this, UiServices::Icon::Information, text, FCaptionBase);
}

// The log this run writes, named after the day it started.
void TMainForm::ViewLog()
{
    const std::shared_ptr<TLogHandler> log = TLogHandler::Instance();
    // Flushed first, so that the file shows the latest entries and the test for its existence sees
    // what has been written. The name with native separators is used only in the messages; the
    // file is opened by the name the log gives.
    log->Flush();
    const QString fileName = QDir::toNativeSeparators(log->FileName());
    if (!QFileInfo::exists(log->FileName())) {
        inform(classText("Messages.LogMissing", "日志文件“%s”不存在。", {fileName}));
        return;
    }
    if (!UiServices::instance().openFile(this, log->FileName()))
        warn(classText("Messages.LogNotOpened", "无法打开日志文件“%s”：没有可以打开它的程序。", {fileName}));
}

bool TMainForm::askYesNo(const QString &text, bool defaultYes)
{
    // Any answer but Yes, including a closed question, counts as no.
    return UiServices::instance().askYesNo(this, text, FCaptionBase, defaultYes) == UiServices::Yes;
}

// --- life cycle ------------------------------------------------------------

void TMainForm::UpdateCaption()
{
    // Joins the parts with " - ": the caption, the current display's name if there is one, and the
    // project file. With neither display nor file, the title is the caption followed by " - 新工程".
    // It has to be called again after any of the three changes.
    QStringList parts{FCaptionBase};
    if (FCurrentLedFactory)
        parts << FCurrentLedFactory->MonitorInfo().Name();
    parts << (FProjectFileName.isEmpty()
                  ? MessageText("Comm.NewProjectName", "新工程")
                  : FProjectFileName);
    setWindowTitle(parts.join(QStringLiteral(" - ")));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The event comes each time the window is shown, but the bottom panel gets its height once, so
    // a height the user has set survives hiding and showing.
    if (!m_bottomPanelSized) {
        m_bottomPanelSized = true;
        giveTheBottomPanelItsHeight();
    }
    // A window shown minimised is not drawn: there is no drawing to wait for.
    if (FFirstShow && isMinimized())
        queueFirstShow();
}

void TMainForm::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // The last project is read after the first drawing has reached the
    // screen, so that a large one never keeps the window from appearing.
    if (FFirstShow)
        queueFirstShow();
}

void TMainForm::queueFirstShow()
{
    // Several paint events can arrive before FormShow has run and cleared FFirstShow. This flag
    // makes sure it is queued a single time.
    if (m_firstShowQueued)
        return;
    m_firstShowQueued = true;
    // The queued call runs from the event loop, after the current show or paint event has been
    // finished.
    QMetaObject::invokeMethod(this, guarded(&TMainForm::FormShow), Qt::QueuedConnection);
}

void TMainForm::FormShow()
{
    // FTerminated means that a handler is missing, and the steps below use the settings without
    // testing for them.
    if (!FFirstShow || FTerminated)
        return;
    // Cleared before anything else, because the messages below run their own event loop and the
    // window is painted again meanwhile.
    FFirstShow = false;
    reportDamagedSettings();
    const QString lastProject = m_settings->GetLastProjectFileName();
    const QString defaultProject = m_settings->GetDefaultProjectFileName();
    // A project on a drive that is not there now stays the last project: the
    // drive may come back by the next start.
    const bool lastProjectMissing = !lastProject.isEmpty() && !QFileInfo::exists(lastProject);
    if (lastProjectMissing)
        warn(MessageText("Comm.LastProjectMissing",
                         "上次的工程“%s”现在打不开：文件不存在（也许它所在的驱动器没有连接）。它仍是上次的工程，下次启动时会再试着打开它。",
                         {QDir::toNativeSeparators(lastProject)}));
    // The last project comes first, then the default project, and an empty name means that neither
    // file exists. If the last project is on an absent drive and the default exists, the default
    // is loaded, but the settings go on naming the absent one.
    QString toLoad;
    if (!lastProject.isEmpty() && QFileInfo::exists(lastProject)) {
        toLoad = lastProject;
    } else if (QFileInfo::exists(defaultProject)) {
        toLoad = defaultProject;
    }
    if (toLoad.isEmpty()) {
        // A first start: the default project is made and saved.
        FProjectFileName = defaultProject;
        // The project's name is set before the lock is taken, since lockCurrentProject gets no
        // name of its own.
        lockCurrentProject();
        AddDisplay(true, true);
        // While the last project is missing, the new default project is neither remembered nor
        // saved, so the next start tries the missing one again.
        if (!lastProjectMissing) {
            rememberLastProject(FProjectFileName);
            SaveProject();
        }
    } else {
        FProjectFileName = toLoad;
        lockCurrentProject();
        // Only the default needs remembering: any other file to load came from the settings as the
        // last project already.
        if (toLoad == defaultProject && !lastProjectMissing)
            rememberLastProject(FProjectFileName);
        // When the load is skipped, LoadProject is not called and `loaded` is false. The list is
        // then empty, the user gets a fresh display, and the file on disk stays untouched.
        const bool loaded = !skipInterruptedLoad(toLoad) && LoadProject(toLoad);
        if (FLedFactoryList->isEmpty()) {
            AddDisplay(true, true);
            // A file that could not be read is never written over unasked.
            if (loaded)
                SaveProject();
        }
    }
    // Loading and adding a display report changes through the project's callback. They are not the
    // user's edits, so closing right after the start asks nothing.
    FModified = false;
    UpdateCaption();
}

// Returns true when the previous run ended while it was loading this very project. Reopening it
// unasked might end the program again on each start, so the user is told and left to open it by
// hand.
bool TMainForm::skipInterruptedLoad(const QString &fileName)
{
    const QString interrupted = ProjectLoadMarker(m_settings->GetSettingsFolder()).Interrupted();
    // Both names are made absolute first, so that a relative and a full spelling of the same file
    // match. A marker for another project does not hold this one back.
    if (interrupted.isEmpty() || QFileInfo(interrupted).absoluteFilePath() != QFileInfo(fileName).absoluteFilePath())
        return false;
    // Remembers which file was passed over, as distinct from one that was tried and could not be
    // read.
    FSkippedProject = fileName;
    warn(MessageText("Comm.SkippedInterruptedProject",
                     "上次打开工程“%s”时程序意外结束，本次启动没有再打开它。需要时可以用“打开工程”手动打开。",
                     {QDir::toNativeSeparators(fileName)}));
    return true;
}

void TMainForm::reportDamagedSettings()
{
    // One message for each copy that was kept; with no damaged settings the loop does nothing.
    // FormShow calls this before it reads the last project's name, so the user learns of the reset
    // first.
    for (const QString &kept : m_settings->DamagedSettingsCopies())
        warn(MessageText("Comm.SettingsReset", "设置文件已损坏，已恢复默认设置。原来的文件保存为“%s”。",
                         {QDir::toNativeSeparators(kept)}));
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A closing that failed on its way (the save raised) keeps the window,
    // and with it the unsaved project.
    bool mayClose = false;
    // guarded() returns a callable, and the trailing parentheses run it at once. If FormCloseQuery
    // raises, the assignment never happens and mayClose keeps its false.
    guarded([this, &mayClose] { mayClose = FormCloseQuery(); })();
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormCloseQuery()
{
    // Fully stopped, so that a window kept open by the save question is
    // editable again.
    if (isPreviewing())
        stopPreview();
    // False means Cancel or a save that did not succeed. FModified is then still set, and the next
    // attempt to close asks again.
    if (!askToSaveChanges())
        return false;
    // The changes were saved or given up: the window closes without asking again.
    FModified = false;
    return true;
}

bool TMainForm::askToSaveChanges()
{
    // True tells the caller that it may go on, whether there was nothing to save, the save
    // succeeded or the changes were given up.
    if (!FModified)
        return true;
    // Cancel takes back the click that asked: the window, the project and
    // its changes stay as they were.
    switch (UiServices::instance().askYesNoCancel(
        this,
        MessageText("Comm.ProjectChangedPrompt", "工程内容已改变，保存吗？"),
        FCaptionBase)) {
    // The result of the save is passed on, so a project that was not saved also stops whatever the
    // caller was about to do.
    case UiServices::Yes: return SaveProject();
    // FModified is left set here; FormCloseQuery clears it itself once it knows that the window
    // will close.
    case UiServices::No: return true;
    default: return false;
    }
}

void TMainForm::SelectLanguage(int index)
{
    m_language->SelectLanguage(index);
    // Choosing the language already in use ends here, before any text is rebuilt.
    if (!m_language->Changed())
        return;
    m_qtTranslations->Select(m_language->GetCurrentLanguageCode());
    // Replaces the texts of the controls. What the window composes itself, such as the display
    // details, caption, status line and page information, is not covered by that and is built anew
    // below.
    TLanguageTranslator().TranslateForm(this);
    m_rtfEditor->Relocalize();
    // Texts the window filled in from the language, not from its controls.
    markSpeedLists();
    ShowDisplayInfo();
    // The caption has to be read in the new language before UpdateCaption puts the title together
    // from it.
    FCaptionBase = m_language->GetFormCaption(this, u("Orvan图文编辑软件"));
    UpdateCaption();
    // The status is kept as a function that produces its text, so the same report can be shown in
    // the new language. It is empty until there has been something to report.
    if (m_statusReport)
        StatusPanel->setText(m_statusReport());
    if (TRegionInfo *region = selectedRegion())
        ShowPageInfo(region);
    // Comes after the language has changed, because the regions take their unit labels from it
    // while they are drawn.
    redrawLanguageTexts(*FLedFactoryList);
}

void TMainForm::showAbout()
{
    if (isPreviewing())
        return;
    // The dialog lives on the stack and is gone when exec() returns; until then it blocks the
    // window.
    TDlgAbout about(this);
    about.exec();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key in the tree deletes the node (not while a name is edited).
    if (watched == treeProgramList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && !m_renamingNode) {
        // Run through guarded() like the menu commands, since an event filter is called from
        // inside Qt's event handling as well.
        guarded([this] {
            if (!isPreviewing())
                DeleteSelectedNode();
        })();
        // The key is consumed even during a preview, when nothing is deleted, so the tree does not
        // act on it either.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
