#include "main.h"

#include "CardCommandDialogs.h"
#include "EmptyRegionCheck.h"
#include "FlashBorderComboBox.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "QvError.h"
#include "UiServices.h"
#include "UsbForm.h"
#include "uCardModelInfo.h"
#include "uColorFilter.h"
#include "uDialogAbout.h"
#include "uDialogSend.h"
#include "uFrameMonitor.h"
#include "uLedFactory.h"
#include "uModelViewFactory.h"
#include "uMonitorInfo.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectHandler.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uRegionPropertyPanel.h"
#include "uSystemConfigHandler.h"
#include "RegionKindRegistry.h"
#include "TextFormat.h"
#include "uRegionKinds.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

TMainForm *MainForm = nullptr;

namespace {

const QString FormSection = QStringLiteral("TMainForm");
constexpr int SpeedCount = 20;
constexpr int DefaultSpeedItem = 4;
constexpr int DefaultDisplayModeItem = 2;
constexpr int DefaultDisplayWidth = 1024;
constexpr int DefaultDisplayHeight = 128;

// While the panel is filled from the model: the change handler is off and the
// controls' change signals are blocked, so filling never writes back.
class FillGuard
{
public:
    FillGuard(bool &handlingOn, const QList<QObject *> &controls) : m_handlingOn(handlingOn), m_saved(handlingOn)
    {
        m_handlingOn = false;
        m_blockers.reserve(std::size_t(controls.size()));
        for (QObject *control : controls)
            m_blockers.emplace_back(control);
    }
    ~FillGuard() { m_handlingOn = m_saved; }
    FillGuard(const FillGuard &) = delete;
    FillGuard &operator=(const FillGuard &) = delete;

private:
    bool &m_handlingOn;
    bool m_saved;
    std::vector<QSignalBlocker> m_blockers;
};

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

struct StatusText
{
    int code;
    bool red;
    const char *section; // null: the general messages
    const char *key;
    const char *defaultText;
};

constexpr StatusText StatusTexts[] = {
    {1, false, nullptr, "Comm.ProtocolTestStart", "正在连接控制卡，请稍候..."},
    {2, false, "TDlgNetworkSetting", "Messages.LabelTestResult.Success.Caption", "通讯测试成功！"},
    {3, true, "TDlgNetworkSetting", "Messages.LabelTestResult.Fail.Caption", "通讯测试失败！"},
    {4, false, nullptr, "Comm.ProtocolSuccess", "连接控制卡成功。"},
    {5, true, nullptr, "Comm.ProtocolFail", "操作失败，请检查串口或网络是否正常。"},
    {6, false, nullptr, "Comm.ProtocolOnScreenSuccess", "开屏成功！"},
    {7, false, nullptr, "Comm.ProtocolOffScreenSuccess", "关屏成功！"},
    {8, false, nullptr, "Comm.ProtocolSetAutoOnOff", "设置定时开关屏成功。"},
    {16, false, nullptr, "Comm.ProtocolReadParamsSuccess", "参数回读成功。"},
    {17, false, nullptr, "Comm.ConnectColonyServerSuccess", "连接集群服务器成功。"},
    {18, false, nullptr, "Comm.ConnectColonyServerFail", "连接集群服务器失败。"},
    {19, false, nullptr, "Comm.ConnectingColonyServer", "正在连接集群服务器，请稍后..."},
};

QAction *makeAction(QObject *parent, const char *name, const QString &text, const QKeySequence &shortcut = {})
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The speed list: 1 to 20, the fastest and the slowest marked.
void fillSpeedList(QComboBox *combo, const QString &fastest, const QString &slowest)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int speed = 1; speed <= SpeedCount; ++speed) {
        QString text = QString::number(speed);
        if (speed == 1)
            text += fastest;
        else if (speed == SpeedCount)
            text += slowest;
        combo->addItem(text);
    }
    combo->setCurrentIndex(DefaultSpeedItem);
}

} // namespace

// --- creation --------------------------------------------------------------

TMainForm::TMainForm(const QString &appFolder)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(u("Orvan图文编辑软件"));
    setMinimumSize(121, 55);
    resize(1028, 665);

    buildActions();
    buildMenus();
    buildMainToolBar();
    buildCentre();
    buildPopupMenu();
    MainForm = this;

    FFirstShow = true;
    FCurrentLedFactory = nullptr;
    RegisterRegionKinds();
    if (!createSingleInstances(appFolder))
        return;

    // The preview's panel carries every canvas the model makes.
    m_viewFactory = std::make_unique<TModelViewFactory>(FFrameMonitor->PanelProgramMonitor);
    ModelViews::Install(m_viewFactory.get());
    FChangeHandlingOn = true;
    connectPropertyPanel();
    fillFixedLists();
    FModified = false;
    FCopiedNode = nullptr;

    TLanguageTranslator().TranslateForm(this);
    buildLanguageMenu();
    FCaptionBase = m_language->GetFormCaption(this, u("Orvan图文编辑软件"));
    UpdateCaption();
}

TMainForm::~TMainForm()
{
    // Canvases live on the preview panel: the project goes before the widgets.
    if (treeProgramList) {
        const QSignalBlocker blocker(treeProgramList);
        treeProgramList->clear();
    }
    FCurrentLedFactory = nullptr;
    if (FFrameMonitor)
        FFrameMonitor->ForgetDisplay();
    FLedFactoryList.reset();
    if (ModelViews::Factory() == m_viewFactory.get())
        ModelViews::Install(nullptr);
    if (m_settings) {
        m_settings->SetStatusPoster({});
        m_settings->SetOnScanSetDeleted({});
    }
    m_cardModels.reset();
    m_settings.reset();
    m_language.reset();
    if (MainForm == this)
        MainForm = nullptr;
}

bool TMainForm::createSingleInstances(const QString &appFolder)
{
    TLanguageHandler::Environment environment = TLanguageHandler::Environment::system();
    environment.rootFolder = appFolder;
    m_language = std::make_unique<TLanguageHandler>(&m_languageDocument, this, environment);
    TLanguageHandler::SetInstance(m_language.get());
    FCaptionBase = m_language->GetFormCaption(this, u("Orvan图文编辑软件"));

    FLedFactoryList = std::make_unique<TLedFactoryList>();
    FLedFactoryList->SetOnChange([this](void *) { projectChanged(); });

    m_settings = std::make_unique<TSystemConfigHandler>(appFolder);
    if (!m_settings->LoadSettings()) {
        fail(m_language->GetMessage(QStringLiteral("Comm.InitFail"), u("初始化失败！")), false);
        return false;
    }
    TSystemConfigHandler::SetInstance(m_settings.get());
    QPointer<TMainForm> self(this);
    m_settings->SetStatusPoster([self](int code) {
        // Any thread: the code is shown by the GUI thread, in posting order.
        QMetaObject::invokeMethod(
            self.data(), [self, code] {
                if (self)
                    self->ShowStatus(code);
            },
            Qt::QueuedConnection);
    });
    m_settings->SetOnScanSetDeleted([this](int index) { ScanSetDeleted(index); });

    m_cardModels = std::make_unique<TCardModelInfoHandler>(m_settings->GetConfigFolder());
    if (m_cardModels->ModelNames().isEmpty()) {
        fail(classText(QStringLiteral("Messages.LoadSystemConfigFail"), u("加载系统配置失败！")), true);
        return false;
    }
    TCardModelInfoHandler::SetInstance(m_cardModels.get());
    return true;
}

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
    ActionSaveProject = makeAction(this, "ActionSaveProject", u("保存(&S)"));
    ActionSaveAsProject = makeAction(this, "ActionSaveAsProject", u("另存为..."));
    ActionExit = makeAction(this, "ActionExit", u("退出(&E)"));
    ActionAddMonitor = makeAction(this, "ActionAddMonitor", u("屏幕"));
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
    ActionGprsColonySetting = makeAction(this, "ActionGprsColonySetting", u("服务器配置"));
    ActionGprsColonySend = makeAction(this, "ActionGprsColonySend", u("集群管理"));
    ActionColonySend = makeAction(this, "ActionColonySend", u("集群发送管理"));
    ActionSelectLanguage = makeAction(this, "ActionSelectLanguage", u("自动选择"));
    ActionShowDialogAbout = makeAction(this, "ActionShowDialogAbout", u("关于(&A)"));
    // The shortcuts work wherever the focus is in the window.
    addActions(findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly));

    // Their windows come with later work: present, and off until then.
    for (QAction *action : {ActionModifyMonitorParams, ActionNetworkSetting, ActionGprsColonySetting,
                            ActionGprsColonySend, ActionColonySend})
        action->setEnabled(false);

    connect(ActionNewProject, &QAction::triggered, this, &TMainForm::NewProject);
    connect(ActionOpenProject, &QAction::triggered, this, &TMainForm::OpenProject);
    connect(ActionSaveProject, &QAction::triggered, this, [this] {
        if (!isPreviewing())
            SaveProject();
    });
    connect(ActionSaveAsProject, &QAction::triggered, this, [this] { SaveProjectAs({}); });
    connect(ActionExit, &QAction::triggered, this, &QWidget::close);
    connect(ActionAddMonitor, &QAction::triggered, this, [this] {
        if (!isPreviewing())
            AddDisplay(false, true);
    });
    connect(ActionAddProgram, &QAction::triggered, this, [this] {
        if (!isPreviewing())
            AddProgram(true);
    });
    connect(ActionAddAmimateBackground, &QAction::triggered, this, &TMainForm::addDynamicBackground);
    const std::pair<QAction *, int> regionActions[] = {
        {ActionAddText, rtText},         {ActionAddPicture, rtPicture}, {ActionAddClock, rtClock},
        {ActionAddWatch, rtWatch},       {ActionAddFlashText, rtFlashText}, {ActionAddTiming, rtTiming},
        {ActionAddTempreture, rtTempreture},
    };
    for (const auto &[action, kind] : regionActions) {
        const int regionKind = kind;
        connect(action, &QAction::triggered, this, [this, regionKind] { addRegionByAction(regionKind); });
    }
    connect(ActionShowDialogAbout, &QAction::triggered, this, &TMainForm::showAbout);
    connect(ActionSend, &QAction::triggered, this, &TMainForm::ActionSendExecute);
    connect(ActionExportToUsb, &QAction::triggered, this, &TMainForm::ActionExportToUsbExecute);
    connect(ActionPreview, &QAction::triggered, this, &TMainForm::ActionPreviewExecute);
    const std::pair<QAction *, CardCommandDialog> cardCommands[] = {
        {ActionProtocolSetDateTime, CardCommandDialog::SetDateTime},
        {ActionProtocolSetLight, CardCommandDialog::SetLight},
        {ActionProtocolQueryModel, CardCommandDialog::QueryModel},
        {ActionProtocolOnOff, CardCommandDialog::OnOff},
    };
    for (const auto &[action, kind] : cardCommands) {
        const CardCommandDialog dialog = kind;
        connect(action, &QAction::triggered, this, [this, dialog] { openCardCommandDialog(dialog); });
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
    debug->addAction(u("查看日志"))->setEnabled(false);

    QMenu *colony = ActionManagerMain->addMenu(u("集群(&C)"));
    colony->addActions({ActionGprsColonySetting, ActionGprsColonySend});

    QMenu *language = ActionManagerMain->addMenu(u("语言(&L)"));
    language->setObjectName(QStringLiteral("MenuLanguage"));
    LanguageGroup = new QActionGroup(this);
    LanguageGroup->setExclusive(true);
    ActionSelectLanguage->setCheckable(true);
    ActionSelectLanguage->setProperty("tag", 0);
    LanguageGroup->addAction(ActionSelectLanguage);
    language->addAction(ActionSelectLanguage);
    connect(LanguageGroup, &QActionGroup::triggered, this,
            [this](QAction *action) { SelectLanguage(action->property("tag").toInt()); });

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
        if (action) {
            connect(toolButton, &QToolButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::changed, this, &TMainForm::updateMainToolButtons);
        }
        ToolBarMain->addWidget(toolButton);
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
    connect(remove, &QToolButton::clicked, this, [this] {
        if (!isPreviewing())
            DeleteSelectedNode();
    });
    ToolBarMain->addSeparator();
    ToolButtonPreview = button("ToolButtonPreview", u("预览"), ActionPreview, QStyle::SP_MediaPlay);
    button("ToolButtonSend", u("发送"), ActionSend, QStyle::SP_ArrowForward);
    ToolBarMain->addSeparator();
    button("ToolButtonUsb", u("USB"), ActionExportToUsb, QStyle::SP_DriveFDIcon);
    // The card search window comes with later work.
    button("ToolButtonSearchCard", u("查屏"), nullptr, QStyle::SP_FileDialogInfoView, false);
    updateMainToolButtons();
}

void TMainForm::buildClientToolBar()
{
    ToolBarClient = new QToolBar;
    ToolBarClient->setObjectName(QStringLiteral("ToolBarClient"));
    ToolBarClient->setMovable(false);
    ToolBarClient->setIconSize(QSize(20, 20));
    auto button = [this](const char *name, const QString &hint, QStyle::StandardPixmap icon, auto handler) {
        auto *toolButton = new QToolButton(ToolBarClient);
        toolButton->setObjectName(QString::fromLatin1(name));
        toolButton->setToolTip(hint);
        toolButton->setIcon(style()->standardIcon(icon));
        connect(toolButton, &QToolButton::clicked, this, handler);
        ToolBarClient->addWidget(toolButton);
        return toolButton;
    };
    button("ToolButtonZoomInit", u("原始大小"), QStyle::SP_BrowserReload, [this] { FFrameMonitor->SetZoom(1); });
    button("ToolButtonZoomOut", u("缩小"), QStyle::SP_ArrowDown,
           [this] { FFrameMonitor->SetZoom(FFrameMonitor->Zoom - 1); });
    button("ToolButtonZoomIn", u("放大"), QStyle::SP_ArrowUp,
           [this] { FFrameMonitor->SetZoom(FFrameMonitor->Zoom + 1); });
    ToolBarClient->addSeparator();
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
    PanelRegionPage->setFixedWidth(0);
    ToolBarClient->addWidget(PanelRegionPage);
    m_regionToolButtons.append(
        button("ToolButtonNextRegionPage", u("下一页"), QStyle::SP_ArrowRight, [this] { regionPageStep(1); }));
}

void TMainForm::buildCentre()
{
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
    treeProgramList->setContextMenuPolicy(Qt::CustomContextMenu);
    treeProgramList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeProgramList->installEventFilter(this);
    treePictures = new QTreeWidget(PanelLeft);
    treePictures->setObjectName(QStringLiteral("treePictures"));
    treePictures->setHeaderHidden(true);
    // The picture library's categories; choosing pictures from them comes
    // with the picture library browser.
    const std::pair<QString, QStringList> groups[] = {
        {u("图片"),
         {u("奥运"), u("标识"), u("箭头总汇"), u("静态标识"), u("星与旗帜"), u("特殊字符"), u("符号"), u("生活")}},
        {u("动画"), {u("标识动画"), u("表情")}},
    };
    for (const auto &[group, categories] : groups) {
        auto *groupNode = new QTreeWidgetItem(treePictures, {group});
        for (const QString &category : categories)
            new QTreeWidgetItem(groupNode, {category});
    }
    treePictures->expandAll();
    treePictures->hide();
    btnPictures = new QPushButton(u("图片资源库"), PanelLeft);
    btnPictures->setObjectName(QStringLiteral("btnPictures"));
    leftLayout->addWidget(btnProgramList);
    leftLayout->addWidget(treeProgramList, 1);
    leftLayout->addWidget(treePictures, 1);
    leftLayout->addWidget(btnPictures);
    connect(btnPictures, &QPushButton::clicked, this, [this, leftLayout] {
        if (treePictures->isVisible())
            return;
        treeProgramList->hide();
        treePictures->show();
        leftLayout->removeWidget(btnPictures);
        leftLayout->insertWidget(0, btnPictures);
    });
    connect(btnProgramList, &QPushButton::clicked, this, &TMainForm::showProjectTree);
    connect(treeProgramList, &QTreeWidget::currentItemChanged, this, &TMainForm::treeSelectionChanged);
    // An edit closed without a change (Escape) ends the rename too.
    connect(treeProgramList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { m_renamingNode = nullptr; });
    connect(treeProgramList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (item != m_renamingNode)
            return;
        // The editor wrote the new text already; the rename decides whether it stays.
        TProgramTreeNode *node = m_renamingNode;
        m_renamingNode = nullptr;
        const QString newText = item->text(0);
        {
            const QSignalBlocker blocker(treeProgramList);
            item->setText(0, m_renamingOldText);
        }
        RenameNode(node, newText);
    });

    buildClientToolBar();
    FFrameMonitor = new TFrameMonitor;
    ScrollBoxMonitor = new QScrollArea;
    ScrollBoxMonitor->setObjectName(QStringLiteral("ScrollBoxMonitor"));
    ScrollBoxMonitor->setBackgroundRole(QPalette::Mid);
    ScrollBoxMonitor->setAlignment(Qt::AlignCenter);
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
    ScrollBoxRegionParams->setWidgetResizable(true);
    PanelRegionParams = new TRegionPropertyPanel(nullptr);
    ScrollBoxRegionParams->setWidget(PanelRegionParams);
    ScrollBoxRegionParams->hide();
    bottomLayout->addWidget(PanelMonitorParams);
    bottomLayout->addWidget(ScrollBoxRegionParams);

    auto *rightSplitter = new QSplitter(Qt::Vertical);
    rightSplitter->setObjectName(QStringLiteral("SplitterBottom"));
    rightSplitter->addWidget(client);
    rightSplitter->addWidget(PanelBottom);
    rightSplitter->setStretchFactor(0, 1);
    rightSplitter->setSizes({460, 220});
    auto *mainSplitter = new QSplitter(Qt::Horizontal);
    mainSplitter->setObjectName(QStringLiteral("SplitterLeft"));
    mainSplitter->addWidget(PanelLeft);
    mainSplitter->addWidget(rightSplitter);
    mainSplitter->setStretchFactor(1, 1);
    mainSplitter->setSizes({200, 828});
    setCentralWidget(mainSplitter);

    StatusBarSystem = new QStatusBar(this);
    StatusBarSystem->setObjectName(QStringLiteral("StatusBarSystem"));
    StatusPanel = new QLabel(StatusBarSystem);
    StatusPanel->setObjectName(QStringLiteral("StatusBarSystemPanel"));
    StatusPanel->setFixedWidth(300);
    StatusBarSystem->addWidget(StatusPanel);
    setStatusBar(StatusBarSystem);
}

void TMainForm::buildPopupMenu()
{
    PopupMenuTreeProgramList = new QMenu(this);
    PopupMenuTreeProgramList->setObjectName(QStringLiteral("PopupMenuTreeProgramList"));
    auto entry = [this](const char *name, const QString &text) {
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

    connect(mnuTreeProgramListMoveUp, &QAction::triggered, this, [this] { MoveSelectedNode(-1); });
    connect(mnuTreeProgramListMoveDown, &QAction::triggered, this, [this] { MoveSelectedNode(1); });
    connect(mnuTreeProgramListDelete, &QAction::triggered, this, &TMainForm::DeleteSelectedNode);
    connect(mnuTreeProgramListCopy, &QAction::triggered, this, &TMainForm::CopySelectedNode);
    connect(mnuTreeProgramListPaste, &QAction::triggered, this, &TMainForm::PasteNode);
    connect(mnuTreeProgramListExpand, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem *node = treeProgramList->currentItem())
            node->setExpanded(true);
    });
    connect(mnuTreeProgramListCollapse, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem *node = treeProgramList->currentItem())
            node->setExpanded(false);
    });
    connect(mnuTreeProgramListRename, &QAction::triggered, this, &TMainForm::startRename);
    connect(mnuCopyLedFactory, &QAction::triggered, this, &TMainForm::CloneDisplay);
    connect(treeProgramList, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The node under the mouse is the one the popup acts on.
        if (QTreeWidgetItem *node = treeProgramList->itemAt(position))
            treeProgramList->setCurrentItem(node);
        UpdatePopupMenu();
        PopupMenuTreeProgramList->popup(treeProgramList->viewport()->mapToGlobal(position));
    });
}

void TMainForm::fillFixedLists()
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    panel->cmbFlashBorderOneColor->SetBorderKind(1);
    panel->cmbFlashBorderFlashColor->SetBorderKind(2);
    const QString fastest = classText(QStringLiteral("Messages.MaxSpeedNote"), u("(最快)"));
    const QString slowest = classText(QStringLiteral("Messages.MinSpeedNote"), u("(最慢)"));
    fillSpeedList(panel->cmbFlashBorderSpeed, fastest, slowest);
    fillSpeedList(panel->cmbSpeed, fastest, slowest);
    const QSignalBlocker blocker(panel->cmbDisplayMode);
    panel->cmbDisplayMode->setCurrentIndex(DefaultDisplayModeItem);
}

void TMainForm::buildLanguageMenu()
{
    QMenu *menu = ActionSelectLanguage->associatedObjects().isEmpty()
                      ? nullptr
                      : qobject_cast<QMenu *>(ActionSelectLanguage->associatedObjects().constFirst());
    const QStringList &names = m_language->Names();
    for (int index = 1; index < names.size(); ++index) {
        QAction *action = makeAction(this, "", names.at(index));
        action->setObjectName(QString());
        action->setCheckable(true);
        action->setProperty("tag", index);
        LanguageGroup->addAction(action);
        if (menu)
            menu->addAction(action);
        m_languageActions.append(action);
    }
    const QList<QAction *> entries = LanguageGroup->actions();
    const int current = m_language->Index();
    if (current >= 0 && current < entries.size())
        entries.at(current)->setChecked(true);
}

// --- messages --------------------------------------------------------------

QString TMainForm::classText(const QString &key, const QString &defaultText) const
{
    return TLanguageHandler::Instance().GetClassText(FormSection, key, defaultText);
}

QString TMainForm::formatClassText(const QString &key, const QString &defaultText, const QVariantList &args) const
{
    return TextFormat::format(classText(key, defaultText), defaultText, args);
}

void TMainForm::warn(const QString &text)
{
    UiServices::instance().showMessage(this, UiServices::Icon::Warning, text, FCaptionBase);
}

void TMainForm::inform(const QString &text)
{
    UiServices::instance().showMessage(this, UiServices::Icon::Information, text, FCaptionBase);
}

bool TMainForm::askYesNo(const QString &text, bool defaultYes)
{
    return UiServices::instance().askYesNo(this, text, FCaptionBase, defaultYes) == UiServices::Yes;
}

// --- life cycle ------------------------------------------------------------

void TMainForm::UpdateCaption()
{
    const QString displayName = FCurrentLedFactory ? FCurrentLedFactory->MonitorInfo().Name() : QString();
    setWindowTitle(QStringLiteral("%1 - %2 - %3").arg(FCaptionBase, displayName, FProjectFileName));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TMainForm::FormShow()
{
    if (!FFirstShow || FTerminated)
        return;
    FFirstShow = false;
    const QString lastProject = m_settings->GetLastProjectFileName();
    const QString defaultProject = m_settings->GetDefaultProjectFileName();
    QString toLoad;
    if (!lastProject.isEmpty() && QFileInfo::exists(lastProject)) {
        toLoad = lastProject;
    } else if (QFileInfo::exists(defaultProject)) {
        toLoad = defaultProject;
    }
    if (toLoad.isEmpty()) {
        // A first start: the default project is made and saved.
        FProjectFileName = defaultProject;
        rememberLastProject(FProjectFileName);
        AddDisplay(true, true);
        SaveProject();
    } else {
        FProjectFileName = toLoad;
        if (toLoad == defaultProject)
            rememberLastProject(FProjectFileName);
        const bool loaded = LoadProject(toLoad);
        if (FLedFactoryList->isEmpty()) {
            AddDisplay(true, true);
            // A file that could not be read is never written over unasked.
            if (loaded)
                SaveProject();
        }
    }
    FModified = false;
    UpdateCaption();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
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
    return askToSaveChanges();
}

bool TMainForm::askToSaveChanges()
{
    if (!FModified)
        return true;
    const bool save = askYesNo(
        TLanguageHandler::Instance().GetMessage(QStringLiteral("Comm.ProjectChangedPrompt"), u("工程内容也改变，保存吗？")),
        true);
    if (save && !SaveProject())
        return false;
    FModified = false;
    return true;
}

void TMainForm::SelectLanguage(int index)
{
    m_language->SelectLanguage(index);
    if (!m_language->Changed())
        return;
    TLanguageTranslator().TranslateForm(this);
    FCaptionBase = m_language->GetFormCaption(this, u("Orvan图文编辑软件"));
    UpdateCaption();
    if (TRegionInfo *region = selectedRegion())
        ShowPageInfo(region);
}

void TMainForm::showAbout()
{
    if (isPreviewing())
        return;
    TDlgAbout about(this);
    about.exec();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key in the tree deletes the node (not while a name is edited).
    if (watched == treeProgramList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && !m_renamingNode) {
        if (!isPreviewing())
            DeleteSelectedNode();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- project ---------------------------------------------------------------

void TMainForm::projectChanged()
{
    FModified = true;
}

void TMainForm::openCardCommandDialog(CardCommandDialog kind)
{
    if (FCurrentLedFactory && !isPreviewing())
        ShowCardCommandDialog(this, kind, FCurrentLedFactory->MonitorInfo());
}

void TMainForm::enableCardCommands()
{
    const bool usable = FCurrentLedFactory && !isPreviewing();
    for (QAction *action : {ActionProtocolSetDateTime, ActionProtocolSetLight, ActionProtocolQueryModel,
                            ActionProtocolOnOff})
        action->setEnabled(usable);
}

bool TMainForm::isPreviewing() const
{
    return FCurrentLedFactory && FCurrentLedFactory->Previewing();
}

void TMainForm::rememberLastProject(const QString &fileName)
{
    m_settings->SetLastProjectFileName(fileName);
}

void TMainForm::showProjectTree()
{
    if (treeProgramList->isVisible() || !treePictures->isVisible())
        return;
    treePictures->hide();
    treeProgramList->show();
    auto *layout = static_cast<QVBoxLayout *>(btnPictures->parentWidget()->layout());
    layout->removeWidget(btnPictures);
    layout->addWidget(btnPictures);
}

void TMainForm::clearProject()
{
    FCurrentLedFactory = nullptr;
    FCopiedNode = nullptr;
    FFrameMonitor->ForgetDisplay();
    {
        const QSignalBlocker blocker(treeProgramList);
        treeProgramList->clear();
    }
    FLedFactoryList->clear();
    treeSelectionChanged();
}

void TMainForm::installProject(std::unique_ptr<TLedFactoryList> project)
{
    clearProject();
    FLedFactoryList = std::move(project);
    FLedFactoryList->SetOnChange([this](void *) { projectChanged(); });
    buildTree();
}

bool TMainForm::LoadProject(const QString &fileName)
{
    // Read into a project of its own: the open one stays when the file fails.
    auto project = std::make_unique<TLedFactoryList>();
    try {
        GetProjectHandler().LoadFromFile(*project, fileName);
    } catch (const QvError &error) {
        warn(error.message());
        return false;
    }
    installProject(std::move(project));
    FModified = false;
    return true;
}

void TMainForm::buildTree()
{
    {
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
    node->Data = data;
    treeProgramList->addTopLevelItem(node);
    display->Node = node;
    for (int p = 0; p < display->Programs().count(); ++p)
        buildProgramNodes(node, display->Programs().at(p), p + 1);
    node->setExpanded(true);
    return node;
}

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

TProgramTreeNode *TMainForm::addRegionNode(TProgramTreeNode *programNode, TRegionInfo *region, int data)
{
    auto *node = new TProgramTreeNode(region->GetName(), RegionKindImage(region->Kind));
    node->Data = data;
    programNode->addChild(node);
    region->Node = node;
    connectRegion(region);
    return node;
}

void TMainForm::connectRegion(TRegionInfo *region)
{
    region->OnBaseInfoChange = [this](TRegionInfo *changed) {
        if (changed == selectedRegion())
            showBaseInfo(changed);
    };
    region->OnPageChange = [this](TRegionInfo *changed) {
        if (changed == selectedRegion())
            ShowPageInfo(changed);
    };
    region->OnUnknownDisplayMode = [this](TRegionInfo *refused) { reportUnknownDisplayMode(refused); };
    if (auto *pictures = dynamic_cast<TPictureRegionInfo *>(region)) {
        pictures->OnMissingFile = [this](TPictureRegionInfo *reporter, const QString &fileName) {
            reportMissingFile(reporter, fileName);
        };
    }
    region->OnSelectNode = [this](ITreeNode *node) {
        if (auto *treeNode = dynamic_cast<TProgramTreeNode *>(node)) {
            showProjectTree();
            treeProgramList->setFocus();
            SelectNode(treeNode);
        }
    };
}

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
    if (treeProgramList->currentItem() == node)
        treeSelectionChanged();
    else
        treeProgramList->setCurrentItem(node);
}

bool TMainForm::writeProject(const QString &fileName)
{
    try {
        GetProjectHandler().SaveToFile(*FLedFactoryList, fileName);
    } catch (const QvError &error) {
        warn(error.message());
        return false;
    }
    return true;
}

bool TMainForm::SaveProject()
{
    if (isPreviewing())
        return false;
    if (!writeProject(FProjectFileName))
        return false;
    rememberLastProject(FProjectFileName);
    FModified = false;
    return true;
}

bool TMainForm::SaveProjectAs(const QString &chosenName)
{
    if (FLedFactoryList->isEmpty()) {
        inform(TLanguageHandler::Instance().GetMessage(QStringLiteral("Comm.ProjectNull"), u("没有内容可保存！")));
        return false;
    }
    QString fileName = chosenName;
    if (fileName.isEmpty()) {
        fileName = UiServices::instance().getSaveFileName(
            this, classText(QStringLiteral("dlgSave.SaveAsProject.Title"), u("另存工程为...")),
            m_settings->GetProjectFolder(), m_settings->GetProjectFileFilter());
        if (fileName.isEmpty())
            return false;
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".qvp");
    }
    if (!writeProject(fileName))
        return false;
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
    const QString defaultProject = m_settings->GetDefaultProjectFileName();
    if (QFileInfo::exists(defaultProject)
        && QFileInfo(defaultProject).absoluteFilePath() != QFileInfo(FProjectFileName).absoluteFilePath()
        && !askYesNo(formatClassText(QStringLiteral("Messages.ConfOverwriteProject"), u("工程文件%s已存在，要覆盖它吗？"),
                                     {QDir::toNativeSeparators(defaultProject)}),
                     false))
        return;
    clearProject();
    FProjectFileName = defaultProject;
    FModified = false;
    AddDisplay(false, true);
    SaveProject();
    UpdateCaption();
}

void TMainForm::OpenProject()
{
    if (!askToSaveChanges())
        return;
    const QString fileName = UiServices::instance().getOpenFileName(
        this, classText(QStringLiteral("dlgOpen.OpenProject.Title"), u("打开工程...")), m_settings->GetProjectFolder(),
        m_settings->GetProjectFileFilter());
    if (fileName.isEmpty() || fileName == FProjectFileName)
        return;
    if (!LoadProject(fileName))
        return;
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

TLedFactory *TMainForm::DisplayOfNode(const QTreeWidgetItem *node) const
{
    while (node && node->parent())
        node = node->parent();
    if (!node)
        return nullptr;
    const int data = static_cast<const TProgramTreeNode *>(node)->Data;
    return data >= 1 && data <= FLedFactoryList->count() ? FLedFactoryList->at(data - 1) : nullptr;
}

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

TLedFactory *TMainForm::FindDisplayByName(const QString &name) const
{
    for (TLedFactory *display : *FLedFactoryList) {
        if (display->MonitorInfo().Name() == name)
            return display;
    }
    return nullptr;
}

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

// --- naming and limits -----------------------------------------------------

QString TMainForm::MakeUniqueName(const QString &nameTemplate, int number, const QTreeWidgetItem *parent) const
{
    return MakeUniqueNodeName(treeProgramList, parent, nameTemplate, number);
}

QString TMainForm::MakeCopyName(const QString &base, const QTreeWidgetItem *parent) const
{
    return MakeCopyNodeName(treeProgramList, parent, classText(QStringLiteral("Messages.CloneAddText"), u("复件")),
                            base);
}

namespace {

TCardModelInfo cardModelOf(const TLedFactory *display)
{
    return display ? display->MonitorInfo().GetCardModelInfo() : TCardModelInfo();
}

} // namespace

bool TMainForm::CanAddPrograms(TLedFactory *display, int count)
{
    if (!display || !display->IsProgramLimitExceeded(count))
        return true;
    warn(formatClassText(QStringLiteral("Messages.MaxProgramCountInfo"), u("最大支持%d个节目！"),
                         {cardModelOf(display).MaxPrograms()}));
    return false;
}

bool TMainForm::CanAddRegions(TProgramInfo *program, int count)
{
    TLedFactory *display = program->Display;
    if (!display || !display->IsRegionLimitExceeded(*program, count))
        return true;
    warn(formatClassText(QStringLiteral("Messages.MaxRegionCountInfo"), u("最大支持%d个区域！"),
                         {cardModelOf(display).MaxRegions()}));
    return false;
}

bool TMainForm::CanAddRegionsOfKind(TProgramInfo *program, int kind, int count)
{
    TLedFactory *display = program->Display;
    int maxCount = 0;
    if (!display || !display->IsRegionKindLimitExceeded(*program, kind, count, maxCount))
        return true;
    warn(formatClassText(QStringLiteral("Messages.MaxRegionDetailCountInfo"), u("该区域最大支持%d个！"), {maxCount}));
    return false;
}

void TMainForm::EnableAddActions()
{
    if (!FCurrentLedFactory)
        return;
    const TCardModelInfo record = cardModelOf(FCurrentLedFactory);
    ActionAddAmimateBackground->setEnabled(record.AllowDynamicBackground());
    ActionAddText->setEnabled(record.AllowText());
    ActionAddPicture->setEnabled(record.AllowPicture());
    ActionAddFlashText->setEnabled(record.AllowFlashText());
    ActionAddClock->setEnabled(record.AllowClock());
    ActionAddWatch->setEnabled(record.AllowWatch());
}

// --- adding ----------------------------------------------------------------

TProgramTreeNode *TMainForm::AddDisplay(bool useDefaults, bool select)
{
    showProjectTree();
    const int count = FLedFactoryList->count();
    const QString name =
        MakeUniqueName(classText(QStringLiteral("Messages.MonitorName"), u("显示屏%d")), count + 1, nullptr);
    // The sign-parameter dialog comes with later work; until then every new
    // display starts with the defaults.
    Q_UNUSED(useDefaults);
    TCardModelInfo record;
    m_cardModels->GetCardModelByIndex(0, record);

    auto *node = new TProgramTreeNode(name, TProgramTreeNode::imDisplay);
    {
        const QSignalBlocker blocker(treeProgramList);
        treeProgramList->addTopLevelItem(node);
    }
    auto created = std::make_unique<TLedFactory>();
    created->Id = count;
    TLedFactory *display = FLedFactoryList->add(std::move(created));
    display->Node = node;
    TMonitorInfo &sign = display->MonitorInfo();
    sign.SetName(name);
    sign.Width = std::min(DefaultDisplayWidth, record.MaxWidth());
    sign.Height = std::min(DefaultDisplayHeight, record.MaxHeight());
    sign.SetColorMode(0);
    sign.SetGreyLevel(0);
    TControlCardInfo &card = sign.ControlCardInfo();
    card.SetModel(GetCardModelName(record));
    card.SetColorCount(record.ColorCount());
    card.SetGreyLevel(record.GreyCode());
    card.SetCapacity(record.capacityBytes());
    sign.SetScanSetIndex(0);
    sign.AdvancedPanelVisible = 0;
    node->Data = FLedFactoryList->count();
    if (select)
        SelectNode(node);
    return node;
}

TProgramTreeNode *TMainForm::targetDisplayNodeForProgram()
{
    if (treeProgramList->topLevelItemCount() == 0) {
        AddDisplay(false, false);
        return TProgramTreeNode::cast(treeProgramList->topLevelItem(0));
    }
    QTreeWidgetItem *node = treeProgramList->currentItem();
    if (!node)
        return TProgramTreeNode::cast(treeProgramList->topLevelItem(0));
    while (node->parent())
        node = node->parent();
    return TProgramTreeNode::cast(node);
}

TProgramTreeNode *TMainForm::AddProgram(bool select)
{
    showProjectTree();
    TProgramTreeNode *displayNode = targetDisplayNodeForProgram();
    TLedFactory *display = DisplayOfNode(displayNode);
    if (!display || !CanAddPrograms(display, 1))
        return nullptr;
    const QString name = MakeUniqueName(classText(QStringLiteral("Messages.ProgramName"), u("节目")),
                                        displayNode->childCount() + 1, displayNode);
    auto *node = new TProgramTreeNode(name, TProgramTreeNode::imProgram);
    {
        const QSignalBlocker blocker(treeProgramList);
        displayNode->addChild(node);
        displayNode->setExpanded(true);
    }
    const TMonitorInfo &sign = display->MonitorInfo();
    auto created = std::make_unique<TProgramInfo>(FFrameMonitor->PanelProgramMonitor, sign.Width, sign.Height);
    created->Display = display;
    created->SetName(name);
    created->Node = node;
    created->SetZoom(FFrameMonitor->Zoom);
    // Shown when it is selected; until then it must not cover the program on view.
    created->SetVisible(false);
    display->Programs().add(std::move(created));
    node->Data = display->Programs().count();
    if (select)
        SelectNode(node);
    return node;
}

TProgramTreeNode *TMainForm::targetProgramNodeForRegion()
{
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
        return TProgramTreeNode::cast(node->parent());
    }
}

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
    const RegionKindCommand *command = kind >= 0 && kind < int(std::size(RegionKinds)) ? &RegionKinds[kind] : nullptr;
    int sameKind = 0;
    for (int i = 0; i < programNode->childCount(); ++i)
        sameKind += TProgramTreeNode::cast(programNode->child(i))->ImageIndex() == RegionKindImage(kind) ? 1 : 0;
    const QString nameTemplate = command ? classText(QString::fromLatin1(command->nameKey), u(command->nameDefault))
                                         : classText(QStringLiteral("Messages.RegionNameDefaul"), u("区域%d"));
    templ.Name = MakeUniqueName(nameTemplate, sameKind + 1, programNode);
    int side = sign.Height;
    int x = 0;
    if (TProgramInfo *current = display->GetCurrentProgram()) {
        side = current->GetMinInnerSide();
        x = current->GetInnerRect().Left;
    }
    templ.SetX(x);
    templ.SetY(x);
    templ.SetWidth(side);
    templ.SetHeight(side);

    auto *node = new TProgramTreeNode(templ.Name, RegionKindImage(kind));
    std::unique_ptr<TRegionInfo> created = RegionKindRegistry::Create(kind, FFrameMonitor->PanelProgramMonitor, &templ,
                                                                      node, sign.Width, sign.Height);
    if (!created) {
        delete node;
        return nullptr;
    }
    {
        const QSignalBlocker blocker(treeProgramList);
        programNode->addChild(node);
        programNode->setExpanded(true);
    }
    connectRegion(created.get());
    created->ColorMode = sign.ColorMode();
    TRegionInfo *region = program->Regions().add(std::move(created));
    node->Data = program->Regions().indexOf(region) + 1;
    if (select)
        SelectNode(node);
    return node;
}

void TMainForm::addRegionByAction(int kind)
{
    if (isPreviewing())
        return;
    FOpenNewRtfOnShow = kind == rtPicture;
    if (!AddRegion(kind, true))
        FOpenNewRtfOnShow = false;
}

void TMainForm::addDynamicBackground()
{
    if (!FCurrentLedFactory || isPreviewing() || FCurrentLedFactory->Programs().isEmpty())
        return;
    if (TProgramInfo *program = FCurrentLedFactory->GetCurrentProgram())
        SelectNode(static_cast<TProgramTreeNode *>(program->Node));
}

// --- structural editing ----------------------------------------------------

namespace {

// Whether `node` is `ancestor` or lies below it.
bool isWithin(const QTreeWidgetItem *node, const QTreeWidgetItem *ancestor)
{
    for (; node; node = node->parent()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// The expanded state of a subtree, restored after the subtree moved.
void collectExpanded(QTreeWidgetItem *node, QList<QTreeWidgetItem *> &expanded)
{
    if (node->isExpanded())
        expanded.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collectExpanded(node->child(i), expanded);
}

} // namespace

void TMainForm::DeleteSelectedNode()
{
    TProgramTreeNode *node = SelectedNode();
    if (!node)
        return;
    const int level = TProgramTreeNode::Level(node);
    if (level == 1 && FLedFactoryList->count() <= 1) {
        warn(classText(QStringLiteral("Messages.WarnOnDeleteOneMonitor"), u("不能删除，工程必须至少存在一个屏幕！")));
        return;
    }
    if (!askYesNo(classText(QStringLiteral("Messages.ConfDeleteProgramListNode"), u("确认要删除吗？")), false))
        return;

    if (level == 1) {
        TLedFactory *display = DisplayOfNode(node);
        if (FFrameMonitor->Display == display)
            FFrameMonitor->ForgetDisplay();
        FCurrentLedFactory = nullptr;
        enableCardCommands();
        FLedFactoryList->remove(display);
    } else if (level == 2) {
        TProgramInfo *program = ProgramOfNode(node);
        TLedFactory *display = program->Display;
        if (FFrameMonitor->Display == display)
            FFrameMonitor->ProgramIndex = -1;
        display->Programs().remove(program);
    } else {
        TRegionInfo *region = RegionOfNode(node);
        ProgramOfNode(node)->Regions().remove(region);
    }

    QTreeWidgetItem *parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : treeProgramList->indexOfTopLevelItem(node);
    for (int i = 0; i < ChildCount(treeProgramList, parent); ++i) {
        auto *sibling = TProgramTreeNode::cast(ChildAt(treeProgramList, parent, i));
        if (sibling->Data > node->Data)
            --sibling->Data;
    }
    node->Data = 0;
    if (FCopiedNode && isWithin(FCopiedNode, node))
        FCopiedNode = nullptr;
    {
        const QSignalBlocker blocker(treeProgramList);
        delete node;
        treeProgramList->setCurrentItem(nullptr);
    }
    const int remaining = ChildCount(treeProgramList, parent);
    if (remaining > 0)
        SelectNode(ChildAt(treeProgramList, parent, std::min(index, remaining - 1)));
    else
        SelectNode(parent);
}

void TMainForm::CopySelectedNode()
{
    TProgramTreeNode *node = SelectedNode();
    const int level = TProgramTreeNode::Level(node);
    if (level == 2 || level == 3)
        FCopiedNode = node;
}

bool TMainForm::CanPaste() const
{
    TProgramTreeNode *selected = SelectedNode();
    if (!FCopiedNode || !selected || DisplayOfNode(FCopiedNode) != DisplayOfNode(selected))
        return false;
    // A region goes into a program; a program into its display.
    return TProgramTreeNode::Level(FCopiedNode) == 2 || TProgramTreeNode::Level(selected) >= 2;
}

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
    auto *targetNode = TProgramTreeNode::cast(TProgramTreeNode::Level(selected) == 2 ? selected : selected->parent());
    TProgramInfo *target = ProgramOfNode(targetNode);
    TRegionInfo *source = RegionOfNode(copied);
    if (!target || !source || !CanAddRegions(target, 1) || !CanAddRegionsOfKind(target, source->Kind, 1))
        return;
    std::unique_ptr<TRegionInfo> copy = source->Clone();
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
    copy->SetSize(sign.Width, sign.Height);
    for (TRegionInfo *region : copy->Regions())
        region->UpdateCanvasBounds();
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
        warn(classText(QStringLiteral("Messages.AskToSelectOneTreeNode"), u("请选择一个节点！")));
        return;
    }
    // Editable only for this edit; flag changes report as item changes, so
    // they are made quietly.
    {
        const QSignalBlocker blocker(treeProgramList);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    m_renamingNode = node;
    m_renamingOldText = node->text(0);
    treeProgramList->editItem(node);
    const QSignalBlocker blocker(treeProgramList);
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
}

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
                warn(classText(QStringLiteral("Messages.ScreeNameRepeat"), u("屏幕名称不允许重复!")));
                return;
            }
        }
        if (TLedFactory *display = DisplayOfNode(node)) {
            display->MonitorInfo().SetName(newText);
            // The name is a plain field that reports nothing itself.
            projectChanged();
        }
        node->setText(0, newText);
        UpdateCaption();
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

void TMainForm::MoveSelectedNode(int step)
{
    TProgramTreeNode *node = SelectedNode();
    if (!node) {
        warn(classText(QStringLiteral("Messages.AskToSelectOneTreeNode"), u("请选择一个节点！")));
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
            parent->takeChild(index);
            parent->insertChild(target, node);
        } else {
            treeProgramList->takeTopLevelItem(index);
            treeProgramList->insertTopLevelItem(target, node);
        }
        for (QTreeWidgetItem *item : expanded)
            item->setExpanded(true);
        treeProgramList->setCurrentItem(node);
    }
}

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

// --- selection -------------------------------------------------------------

void TMainForm::treeSelectionChanged()
{
    TProgramTreeNode *node = SelectedNode();
    const int level = node && node->Data > 0 ? TProgramTreeNode::Level(node) : 0;
    TLedFactory *display = level > 0 ? DisplayOfNode(node) : nullptr;
    if (level == 0 || !display) {
        ScrollBoxRegionParams->hide();
        PanelMonitorParams->show();
        ShowPageInfo(nullptr);
    } else if (level == 1) {
        ShowNodePanels(nullptr);
        ShowDisplay(display, -1, -1, false);
        FCurrentLedFactory = display;
        EnableAddActions();
        ShowDisplayInfo();
        ShowPageInfo(nullptr);
    } else if (level == 2) {
        ShowNodePanels(nullptr);
        const int index = node->Data - 1;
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
        const int programIndex = display->Programs().indexOf(program);
        const int regionIndex = node->Data - 1;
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

// --- before sending or exporting ------------------------------------------

bool TMainForm::CheckEmptyRegions(TLedFactory &display)
{
    const EmptyRegionCheck::Counts counts = EmptyRegionCheck::MarkRegions(display);
    if (counts.filled > 0) {
        return counts.empty == 0
               || askYesNo(classText(QStringLiteral("Messages.ConfHaveNulRegions"),
                                     u("检测到空的字幕或图文区域，继续操作吗？")),
                           false);
    }
    if (counts.empty == 0)
        inform(classText(QStringLiteral("Messages.HaveNoRegions"), u("当前节目无区域！无法进行操作！")));
    else
        inform(classText(QStringLiteral("Messages.AllRegionsIsNull"), u("当前节目所有区域都为空！无法进行操作！")));
    return false;
}

TLedFactory *TMainForm::displayReadyForCard()
{
    if (isPreviewing())
        return nullptr;
    if (!FCurrentLedFactory) {
        inform(classText(QStringLiteral("Messages.AskToSelectMonitor"), u("请选择一个屏幕！")));
        return nullptr;
    }
    if (!CheckEmptyRegions(*FCurrentLedFactory))
        return nullptr;
    // The card gets what the project file holds; a failed save has shown its
    // message and does not keep the content from the card.
    SaveProject();
    return FCurrentLedFactory;
}

void TMainForm::ActionSendExecute()
{
    if (TLedFactory *display = displayReadyForCard())
        TDlgSend::Execute(this, *display);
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
    enableCardCommands();
}

void TMainForm::showPreviewButton(bool previewing)
{
    // The texts of the stop button carry the suffix 1.
    const QString suffix = previewing ? QStringLiteral("1") : QString();
    const QString defaultText = previewing ? u("停止") : u("预览");
    const TLanguageHandler &language = TLanguageHandler::Instance();
    ToolButtonPreview->setIcon(style()->standardIcon(previewing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    ToolButtonPreview->setText(language.GetText(FormSection, QStringLiteral("ToolButtonPreview.Caption") + suffix,
                                                defaultText));
    ToolButtonPreview->setToolTip(language.GetText(FormSection, QStringLiteral("ToolButtonPreview.Hint") + suffix,
                                                   defaultText));
}

void TMainForm::EnableEditing(bool value)
{
    m_editingEnabled = value;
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
        const bool usable = entry.command ? entry.command->isEnabled() : entry.available;
        entry.button->setEnabled(usable && (m_editingEnabled || entry.button == ToolButtonPreview));
    }
}

void TMainForm::reportUnknownDisplayMode(TRegionInfo *region)
{
    if (m_previewReports.isEmpty())
        QMetaObject::invokeMethod(this, &TMainForm::showPreviewReports, Qt::QueuedConnection);
    m_previewReports.append(formatClassText(QStringLiteral("Messages.UnknownDisplayMode"),
                                            u("区域“%s”的显示方式%d无法识别，预览时不播放该区域。"),
                                            {region->GetName(), region->DisplayInfo().GetDisplayMode()}));
}

void TMainForm::reportMissingFile(TRegionInfo *region, const QString &fileName)
{
    QPalette palette = StatusPanel->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    StatusPanel->setPalette(palette);
    StatusPanel->setText(formatClassText(QStringLiteral("Messages.MissingItemFile"), u("区域“%s”的文件“%s”不存在。"),
                                         {region->GetName(), fileName}));
}

void TMainForm::showPreviewReports()
{
    const QString text = m_previewReports.join(QLatin1Char('\n'));
    m_previewReports.clear();
    warn(text);
}

// --- status bar and scan sets ----------------------------------------------

void TMainForm::ShowStatus(int code)
{
    QString text;
    QColor color = Qt::black;
    if (code != 0) {
        const auto found = std::find_if(std::begin(StatusTexts), std::end(StatusTexts),
                                        [code](const StatusText &entry) { return entry.code == code; });
        if (found == std::end(StatusTexts))
            return;
        const TLanguageHandler &language = TLanguageHandler::Instance();
        text = found->section ? language.GetClassText(QString::fromLatin1(found->section),
                                                      QString::fromLatin1(found->key), u(found->defaultText))
                              : language.GetMessage(QString::fromLatin1(found->key), u(found->defaultText));
        color = found->red ? QColor(255, 0, 0) : QColor(0, 0, 255);
    }
    QPalette palette = StatusPanel->palette();
    palette.setColor(QPalette::WindowText, color);
    StatusPanel->setPalette(palette);
    StatusPanel->setText(text);
}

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
        changed = changed || current >= index;
    }
    if (changed)
        projectChanged();
}

// --- property panel and preview --------------------------------------------

void TMainForm::ShowDisplay(TLedFactory *display, int programIndex, int regionIndex, bool refresh)
{
    FFrameMonitor->SetDisplay(display, programIndex, regionIndex, refresh);
    const TMonitorInfo &sign = display->MonitorInfo();
    GetColorFilter().SetColorMode(sign.ColorMode() + 1, sign.GreyLevel());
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
    PanelMonitorParams->txtMonitorConnectPort->setText(connection.GetPortText());
}

void TMainForm::ShowNodePanels(TRegionInfo *region)
{
    QTreeWidgetItem *node = treeProgramList->currentItem();
    if (!node && treeProgramList->topLevelItemCount() > 0)
        node = treeProgramList->topLevelItem(0);
    TRegionPropertyPanel *panel = PanelRegionParams;
    switch (TProgramTreeNode::Level(node)) {
    case 1:
        ScrollBoxRegionParams->hide();
        PanelMonitorParams->show();
        break;
    case 2:
        ScrollBoxRegionParams->show();
        PanelMonitorParams->hide();
        panel->GroupBoxBaseInfo->hide();
        panel->GroupBoxDisplayInfo->hide();
        panel->GroupBoxFlashBorder->show();
        panel->PanelDynamicBackground->show();
        break;
    case 3: {
        FillGuard guard(FChangeHandlingOn, panel->editingControls());
        ScrollBoxRegionParams->show();
        PanelMonitorParams->hide();
        panel->GroupBoxBaseInfo->show();
        panel->GroupBoxDisplayInfo->show();
    }
        if (region)
            ShowRegionProperties(region);
        break;
    default:
        break;
    }
    ShowPageInfo(region);
}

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
    panel->PanelDynamicBackground->hide();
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
    const bool flashText = region->Kind == rtFlashText;
    panel->lblDisplayMode->setVisible(!flashText);
    panel->cmbDisplayMode->setVisible(!flashText);
    panel->lblDisplayStyle->setVisible(flashText);
    panel->cmbDisplayStyle->setVisible(flashText);
    if (region->Kind == rtPicture)
        FOpenNewRtfOnShow = false; // the picture frame that acts on it comes with later work
    LoadFlashBorderControls(region->FlashBorder());
}

void TMainForm::showProgramProperties(TProgramInfo *program)
{
    LoadFlashBorderControls(program->FlashBorder());
}

void TMainForm::LoadFlashBorderControls(const TRegionFlashBorder &border)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    FillGuard guard(FChangeHandlingOn, panel->editingControls());
    const bool oneColor = border.Kind() == 1;
    panel->optFlashBorderOneColor->setChecked(oneColor);
    panel->optFlashBorderFlashColor->setChecked(!oneColor);
    panel->cmbFlashBorderOneColor->setCurrentIndex(oneColor ? border.ColorIndex() : 0);
    panel->cmbFlashBorderFlashColor->setCurrentIndex(oneColor ? 0 : border.ColorIndex());
    panel->chkFlashBorderEnabled->setChecked(border.Enabled());
    enableFlashBorderControls();
    panel->cmbFlashBorderSpeed->setCurrentIndex(border.Speed() - 1);
    panel->cmbFlashBorderDirection->setCurrentIndex(border.Style());
}

void TMainForm::enableFlashBorderControls()
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    const bool enabled = panel->chkFlashBorderEnabled->isChecked();
    const bool oneColor = panel->optFlashBorderOneColor->isChecked();
    panel->optFlashBorderOneColor->setEnabled(enabled);
    panel->optFlashBorderFlashColor->setEnabled(enabled);
    panel->cmbFlashBorderSpeed->setEnabled(enabled);
    panel->cmbFlashBorderDirection->setEnabled(enabled);
    panel->cmbFlashBorderOneColor->setEnabled(enabled && oneColor);
    panel->cmbFlashBorderFlashColor->setEnabled(enabled && !oneColor);
}

void TMainForm::ShowPageInfo(TRegionInfo *region)
{
    if (!region) {
        LabelRegionPage->clear();
        PanelRegionPage->setFixedWidth(0);
        return;
    }
    LabelRegionPage->setText(formatClassText(QStringLiteral("Messages.RegionPagesInfo"), u("第%d页 / 共%d页"),
                                             {region->Page, region->PageCount}));
    PanelRegionPage->setFixedWidth(LabelRegionPage->sizeHint().width() + 4);
}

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
    auto handle = [this](QObject *control) { return [this, control] { OnRegionOptionChangeExecute(control); }; };
    connect(panel->edtRegionName, &QLineEdit::editingFinished, this, handle(panel->edtRegionName));
    for (QSpinBox *spin : {panel->edtRegionX, panel->edtRegionY, panel->edtRegionWidth, panel->edtRegionHeight,
                           panel->edtDisplayDelay})
        connect(spin, &QSpinBox::valueChanged, this, handle(spin));
    for (QComboBox *combo : {panel->cmbDisplayMode, panel->cmbDisplayStyle, panel->cmbClearMode, panel->cmbSpeed,
                             panel->cmbFlashBorderSpeed, panel->cmbFlashBorderDirection,
                             static_cast<QComboBox *>(panel->cmbFlashBorderOneColor),
                             static_cast<QComboBox *>(panel->cmbFlashBorderFlashColor)})
        connect(combo, &QComboBox::currentIndexChanged, this, handle(combo));
    connect(panel->chkFlashBorderEnabled, &QCheckBox::clicked, this, handle(panel->chkFlashBorderEnabled));
    connect(panel->optFlashBorderOneColor, &QRadioButton::clicked, this, handle(panel->optFlashBorderOneColor));
    connect(panel->optFlashBorderFlashColor, &QRadioButton::clicked, this, handle(panel->optFlashBorderFlashColor));
}

void TMainForm::OnRegionOptionChangeExecute(QObject *sender)
{
    const int tag = TRegionPropertyPanel::tagOf(sender);
    if (tag >= TRegionPropertyPanel::tagFlashBorderEnabled && tag <= TRegionPropertyPanel::tagFlashBorderFlashColor)
        enableFlashBorderControls();
    if (!FChangeHandlingOn || !treeProgramList->currentItem())
        return;
    if (tag >= TRegionPropertyPanel::tagName && tag <= TRegionPropertyPanel::tagDisplayDelay) {
        if (TRegionInfo *region = selectedRegion())
            writeRegionOption(region, tag, sender);
    } else if (TRegionFlashBorder *border = selectedFlashBorder()) {
        writeFlashBorderOption(*border, tag);
    }
}

void TMainForm::writeRegionOption(TRegionInfo *region, int tag, QObject *sender)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    TRegionBaseInfo &base = region->BaseInfo();
    TRegionDisplayInfo &display = region->DisplayInfo();
    auto spinValue = [sender] { return static_cast<QSpinBox *>(sender)->value(); };
    auto comboIndex = [sender] { return static_cast<QComboBox *>(sender)->currentIndex(); };
    switch (tag) {
    case TRegionPropertyPanel::tagName: {
        const QString name = panel->edtRegionName->text();
        if (name.isEmpty()) {
            FillGuard guard(FChangeHandlingOn, panel->editingControls());
            panel->edtRegionName->setText(region->GetName());
        } else if (name != region->GetName()) {
            {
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
        display.SetSpeed(comboIndex() + 1);
        break;
    case TRegionPropertyPanel::tagDisplayDelay:
        display.SetStayTime(spinValue());
        break;
    default:
        break;
    }
    if (tag >= TRegionPropertyPanel::tagX && tag <= TRegionPropertyPanel::tagHeight)
        showBaseInfo(region); // the setters keep the region inside its program
}

void TMainForm::writeFlashBorderOption(TRegionFlashBorder &border, int tag)
{
    TRegionPropertyPanel *panel = PanelRegionParams;
    if (tag <= TRegionPropertyPanel::tagFlashBorderFlashColor) {
        if (panel->chkFlashBorderEnabled->isChecked()) {
            const bool oneColor = panel->optFlashBorderOneColor->isChecked();
            border.SetKind(oneColor ? 1 : 2);
            border.SetColorIndex(oneColor ? panel->cmbFlashBorderOneColor->currentIndex()
                                          : panel->cmbFlashBorderFlashColor->currentIndex());
            border.SetEnabled(true);
        } else {
            border.SetEnabled(false);
        }
    } else if (tag == TRegionPropertyPanel::tagFlashBorderSpeed) {
        border.SetSpeed(panel->cmbFlashBorderSpeed->currentIndex() + 1);
    } else if (tag == TRegionPropertyPanel::tagFlashBorderDirection) {
        border.SetStyle(panel->cmbFlashBorderDirection->currentIndex());
        panel->cmbFlashBorderDirection->setToolTip(panel->cmbFlashBorderDirection->currentText());
    }
}

void TMainForm::regionPageStep(int step)
{
    if (TRegionInfo *region = selectedRegion()) {
        region->SetPage(region->Page + step);
        ShowPageInfo(region);
    }
}

void TMainForm::alignRegion(void (TRegionInfo::*align)())
{
    if (TRegionInfo *region = selectedRegion())
        (region->*align)();
}
