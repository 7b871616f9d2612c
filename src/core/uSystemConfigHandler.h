#pragma once

#include "uColonyClientInfo.h"
#include "uGprsIdFilterManager.h"
#include "uScanSetInfo.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class GprsColonySettingsInfo;
class TGprsColonyCardGroupsInfo;

// The Windows colour value of an unlit LED and of every empty canvas: RGB(68, 68, 68).
std::int32_t GetLedOffColor();

// The program's settings store: it knows the program's folders, keeps the scan
// sets (which signs refer to by index), the last project and the group-server
// client settings in config/configs.xml, the GPRS group's server, cards and
// groups in config/gcsettings.xml and config/gprsgroups.xml, and passes status
// codes on to the main window. The main window creates one, calls LoadSettings
// and installs it with SetInstance; model code reaches it through Instance().
// Everything but PostStatusMessage, IsColonyCardName and the folder queries
// belongs to the GUI thread.
class TSystemConfigHandler
{
public:
    // The window messages these callbacks stand for.
    static constexpr int WM_SHOW_STATUS = 2049;
    static constexpr int WM_SCANSET_DELETED = 2050;

    // SaveScanSetInfo modes.
    enum ScanSetSaveMode { ssmAdd = 0, ssmModify = 1, ssmDelete = 2 };

    // The status codes the main window shows in its status bar.
    enum StatusCode {
        scClear = 0,
        scConnecting = 1,
        scConnectionTestPassed = 2,
        scConnectionTestFailed = 3,
        scCommandSucceeded = 4,
        scCommandFailed = 5,
        scScreenOn = 6,
        scScreenOff = 7,
        scTimedSwitchSet = 8,
        scCommandCancelled = 9,
        scParametersRead = 16,
        scColonyServerConnected = 17,
        scColonyServerConnectFailed = 18,
        scColonyServerConnecting = 19,
    };

    // Called from any thread; the receiver queues the code to the GUI thread
    // and must not wait.
    using StatusPoster = std::function<void(int code)>;
    // The same with what the code alone cannot say: what a command did, why
    // it failed, which try of a connection runs. Empty for the plain code.
    using StatusReportPoster = std::function<void(int code, const QString &detail)>;
    // Called on the GUI thread before a deleted scan set leaves the list, with
    // its index: the receiver moves signs on that set to set 0 and lowers
    // higher indexes by one.
    using ScanSetDeletedHandler = std::function<void(int index)>;
    // A millisecond tick count, for temporary file names.
    using TickCount = std::function<std::int64_t()>;

    // `appFolder` is the program's root folder (the executable's folder in the
    // program, a temporary folder in tests).
    explicit TSystemConfigHandler(const QString &appFolder = QCoreApplication::applicationDirPath(),
                                  TickCount tickCount = {});
    ~TSystemConfigHandler();

    TSystemConfigHandler(const TSystemConfigHandler &) = delete;
    TSystemConfigHandler &operator=(const TSystemConfigHandler &) = delete;

    // Installs the process-wide log in the log folder, creates the missing
    // folders, removes what killed saves left beside the settings files,
    // keeps damaged ones aside and reads them. Without any scan set the
    // default one is stored; false when even that fails (the program then
    // ends with "Comm.InitFail" and InitFailure()).
    bool LoadSettings();
    // What the program says when LoadSettings failed, in the user's
    // language: that it could not start, and the settings file that could
    // not be written with the system's reason.
    QString InitFailureText() const;
    // Where LoadSettings kept damaged settings files (configs.xml,
    // gcsettings.xml, gprsgroups.xml, in this order) before it started anew
    // with the defaults; empty when all were sound or missing. The main
    // window tells the user once.
    QStringList DamagedSettingsCopies() const { return m_damagedSettingsCopies; }

    // Folders end with a path separator.
    QString GetAppFolder() const;
    QString GetProjectFolder() const;
    // The shipped configuration beside the program: the card-model table.
    QString GetConfigFolder() const;
    // Where the settings files are kept: the configuration folder unless
    // writing there is denied, else the user's own
    // (UserFolders::SettingsFolder), as for a program installed by root and
    // run by a user.
    QString GetSettingsFolder() const;
    // Where the log files go: "logs/" beside the program unless writing
    // there is denied, else in the user's state folder
    // (UserFolders::StateFolder).
    QString GetLogFolder() const;
    QString GetBinFolder() const;
    QString GetDefaultProjectFileName() const;
    // A new rich-text file name in the project folder, "qv<ticks>.rtf", naming
    // no existing file and never handed out before.
    QString GetTempRtfFileName();

    const QList<TScanSetInfo> &ScanSets() const { return m_scanSets; }
    // Appends the scan sets of configs.xml to the list; reads what it can.
    void LoadScanSetInfos();
    bool AddDefaultScanSet();
    // Adds (index ignored), modifies or deletes the scan set at `index`; the
    // file is written first, the list changed after. False when there was
    // nothing to modify or delete (or the set to delete is a default
    // template). Raises QvError when the file cannot be written.
    bool SaveScanSetInfo(const TScanSetInfo &scanSet, int index, int mode);
    // The first set that scans like `scanSet` (name and default flag aside); −1 when none.
    int IndexOfScanSet(const TScanSetInfo &scanSet) const;
    // Stores a copy of `scanSet` under the first free name "未知扫描 n" and
    // returns its index; 0 when it could not be stored.
    int AddScanSetWithUniqueName(const TScanSetInfo &scanSet);
    // The name AddScanSetWithUniqueName would give a set added now.
    QString UniqueScanSetName() const;
    // The name as the language file translates it ("Comm." + name).
    QString GetScanSetCaption(const TScanSetInfo &scanSet) const;
    void GetScanSetCaptions(QStringList &captions) const;

    // The last project: a name without folder is looked up in the project
    // folder (empty when that file is gone); an absolute path comes back as
    // stored. Empty when nothing is stored.
    QString GetLastProjectFileName() const;
    // Stores a project inside the project folder by its bare name. Errors are ignored.
    void SetLastProjectFileName(const QString &fileName);

    ColonyClientInfo &ColonyClient() { return m_colonyClient; }
    // Reads Ip, Port and Password; the values stay as they were when the file
    // or the element is missing.
    void LoadColonyClientInfo();
    // Writes Ip, Port and Password. Raises QvError, the file as it was, when
    // it cannot be written.
    void SaveColonyClientInfo();

    // --- GPRS group ---
    // Reads gcsettings.xml into `info`: the server, the check boxes, and the
    // font sizes whose height and size are both above 0 (appended). A missing
    // or damaged file leaves `info` as it was.
    void LoadGprsColonySettings(GprsColonySettingsInfo &info);
    // Writes everything but the font sizes. Raises QvError, the file as it
    // was, when it cannot be written.
    void SaveGprsColonySettings(const GprsColonySettingsInfo &info);
    // Replaces the cards and groups with those of gprsgroups.xml. A card that
    // stores GPRS parameters gets its own id as terminal id and the server of
    // the group settings; one without keeps the defaults.
    void LoadGprsColonyCardGroups(TGprsColonyCardGroupsInfo &groups);
    // Writes the cards and groups, then reloads the card names. Raises
    // QvError, the file as it was, when it cannot be written.
    void SaveGprsColonyCardGroups(const TGprsColonyCardGroupsInfo &groups);
    // The display names of the group's cards, in file order.
    void LoadColonyCardNames();
    QStringList ColonyCardNames() const;
    // Whether a display of that name is a group card, regardless of case.
    // Safe from any thread.
    bool IsColonyCardName(const QString &name) const;
    // Gives the first card named `oldName` (regardless of case) the new name
    // and writes the file; false when there is no such card. Raises QvError,
    // the file as it was, when it cannot be written.
    bool RenameColonyCard(const QString &oldName, const QString &newName);
    void LoadGprsIdFilters();
    const TGprsIdFilterManager &GprsIdFilters() const { return m_gprsIdFilters; }

    // What a window tells the user when a settings save raised `reason`, in
    // the window's language.
    static QString SaveFailureText(const QString &reason);

    // The program's version text; empty when the application sets none.
    QString GetFileVersion() const;
    // The filter of the project open and save dialogs.
    QString GetProjectFileFilter() const;
    static int GetMaxFontSize() { return 500; }

    void SetStatusPoster(StatusPoster poster);
    void SetStatusReportPoster(StatusReportPoster poster);
    // Hands the code (and its detail) to both posters without waiting; safe
    // from any thread.
    void PostStatusMessage(int code) const;
    void PostStatusMessage(int code, const QString &detail) const;
    // News of the status last posted (which try of a connection runs, the
    // time left) for the report poster alone: the code's listeners know it.
    void PostStatusProgress(int code, const QString &detail) const;
    void SetOnScanSetDeleted(ScanSetDeletedHandler handler) { m_onScanSetDeleted = std::move(handler); }

    // The store installed by the main window, or, before that and after it is
    // gone, one on the executable's folder that has read no file and holds
    // only the default scan set in memory.
    static TSystemConfigHandler &Instance();
    // Installs `handler` (not owned; null removes it). A store removes itself
    // when it is destroyed.
    static void SetInstance(TSystemConfigHandler *handler);

private:
    QString configsFileName() const;
    QDomDocument openConfigs() const;
    void tidySettingsFiles();
    QString colonySettingsFileName() const;
    QString colonyGroupsFileName() const;

    QString m_appFolder;
    QString m_settingsFolder;
    // The folder that holds "logs/".
    QString m_logRootFolder;
    QString m_initFailure;
    TickCount m_tickCount;
    QList<TScanSetInfo> m_scanSets;
    ColonyClientInfo m_colonyClient;
    TGprsIdFilterManager m_gprsIdFilters;
    mutable QMutex m_colonyCardNamesLock;
    QStringList m_colonyCardNames;
    ScanSetDeletedHandler m_onScanSetDeleted;
    QStringList m_damagedSettingsCopies;

    mutable QMutex m_posterLock;
    StatusPoster m_statusPoster;
    StatusReportPoster m_reportPoster;

    QMutex m_tempNameLock;
    std::int64_t m_lastTempNumber = -1;
};
