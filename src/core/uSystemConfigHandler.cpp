/*
 * Keeps the program's settings: its folders, scan sets, last project, colony client, GPRS server
 * and card groups, stored as XML in the settings folder, and passes status codes to the installed
 * posters. LoadSettings comes first, since it installs the log, makes the folders and sets damaged
 * files aside before anything is read. The savers open the stored document, change their own
 * elements and write it back, so the parts that share configs.xml keep each other's entries. Scan
 * sets are held in memory and in the file in the same order. Card names, temporary names and
 * posters each have their own mutex.
 */
#include "uSystemConfigHandler.h"

#include "LanguageHandler.h"
#include "MessageText.h"
#include "QvError.h"
#include "SafeFile.h"
#include "uGprsColonyCardGroupsInfo.h"
#include "uGprsColonySettingsInfo.h"
#include "uLogHandler.h"
#include "uQuorvelHelper.h"
#include "uXmlHandler.h"
#include "UserFolders.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// These names are the stored format. If one changes, the loaders no longer find what existing
// files hold under the old name.
const QString ConfigsRoot = QStringLiteral("ConfigsInfo");
const QString ScanSetInfosElement = QStringLiteral("ScanSetInfos");
const QString ScanSetInfoElement = QStringLiteral("ScanSetInfo");
const QString SystemParamsElement = QStringLiteral("SystemParams");
const QString LastProjectElement = QStringLiteral("LastProjectFileName");
const QString ColonyClientElement = QStringLiteral("ColonyClientInfo");
const QString ColonySettingsRoot = QStringLiteral("GprsColonySettingsInfo");
const QString FontInfosElement = QStringLiteral("GprsColonyFontInfos");
const QString ColonyGroupsRoot = QStringLiteral("GprsGroups");
const QString CardInfosElement = QStringLiteral("ColonyCardInfos");
const QString CardInfoElement = QStringLiteral("ColonyCardInfo");
const QString GroupInfosElement = QStringLiteral("ColonyCardGroupInfos");
const QString GroupInfoElement = QStringLiteral("ColonyCardGroupInfo");
const QString GprsParameterElement = QStringLiteral("GprsParameter");

#ifdef Q_OS_WIN
// Decides whether SetLastProjectFileName recognises the project folder when the path is written in
// a different letter case.
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseSensitive;
#endif

// Points to the installed store without owning it; the store's destructor takes it out again.
std::atomic<TSystemConfigHandler *> installedStore{nullptr};

// Milliseconds of Qt's monotonic clock, not the time of day. Values can repeat after the machine
// restarts, so GetTempRtfFileName also looks for existing files.
std::int64_t bootTicks()
{
    return QDeadlineTimer::current().deadline();
}

// The element names must match those in writeScanSet, and the argument order must match
// TScanSetInfo::Create, where a swap of two numbers would still compile.
TScanSetInfo readScanSet(const QDomElement &node)
{
    return TScanSetInfo::Create(TXmlHandler::GetChildText(node, QStringLiteral("Name")),
                                TXmlHandler::GetChildInt(node, QStringLiteral("ScanType")),
                                TXmlHandler::GetChildInt(node, QStringLiteral("RowCount")),
                                TXmlHandler::GetChildInt(node, QStringLiteral("WindingDigit")),
                                TXmlHandler::GetChildInt(node, QStringLiteral("BitControl")),
                                TXmlHandler::GetChildInt(node, QStringLiteral("DecodedMode")),
                                TXmlHandler::GetChildInt(node, QStringLiteral("ColorCount")),
                                TXmlHandler::GetChildBool(node, QStringLiteral("DefaultTemplate")));
}

// Sets the eight children in the order a new entry lists them; a child that
// is missing from an existing entry is appended.
void writeScanSet(QDomElement &node, const TScanSetInfo &scanSet)
{
    TXmlHandler::SetChildText(node, QStringLiteral("Name"), scanSet.Name);
    TXmlHandler::SetChildInt(node, QStringLiteral("ScanType"), scanSet.ScanType);
    TXmlHandler::SetChildInt(node, QStringLiteral("RowCount"), scanSet.RowCount);
    TXmlHandler::SetChildInt(node, QStringLiteral("WindingDigit"), scanSet.WindingDigit);
    TXmlHandler::SetChildInt(node, QStringLiteral("BitControl"), scanSet.BitControl);
    TXmlHandler::SetChildInt(node, QStringLiteral("DecodedMode"), scanSet.DecodedMode);
    TXmlHandler::SetChildInt(node, QStringLiteral("ColorCount"), scanSet.ColorCount);
    TXmlHandler::SetChildBool(node, QStringLiteral("DefaultTemplate"), scanSet.DefaultTemplate);
}

// Counts elements only, passing over comments and text, just as LoadScanSetInfos does, so an index
// in the list finds the same entry in the file. An index past the end gives a null element.
QDomElement childElementAt(const QDomElement &parent, int index)
{
    QDomElement child = parent.firstChildElement();
    for (int i = 0; i < index && !child.isNull(); ++i)
        child = child.nextSiblingElement();
    return child;
}

// The parent is passed by value, but QDomElement copies refer to the same node, so an appended
// child shows up in the caller's document.
QDomElement findOrAppend(QDomElement parent, const QString &name)
{
    QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        child = parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
    return child;
}

// The element emptied of its children, or appended when missing.
QDomElement emptiedOrAppended(QDomElement parent, const QString &name)
{
    // The element keeps its place among its siblings; only its contents go, including comments and
    // text.
    QDomElement element = findOrAppend(parent, name);
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
    return element;
}

// Builds a card from its element and hands ownership to the caller. The GPRS parameters are filled
// only if the entry has a GprsParameter element, and then from the shared server settings, so
// those must be loaded before the cards.
std::unique_ptr<TColonyCardInfo> readColonyCard(const QDomElement &node, const GprsColonySettingsInfo &server)
{
    auto card = std::make_unique<TColonyCardInfo>();
    card->Id = TXmlHandler::GetChildText(node, QStringLiteral("Id"));
    // A card without a GroupId gets -1, which keeps it apart from one stored with group 0.
    card->GroupId = TXmlHandler::GetChildIntDef(node, QStringLiteral("GroupId"), -1);
    card->Name = TXmlHandler::GetChildText(node, QStringLiteral("Name"));
    card->Model = TXmlHandler::GetChildText(node, QStringLiteral("Model"));
    card->Width = TXmlHandler::GetChildInt(node, QStringLiteral("Width"));
    card->Height = TXmlHandler::GetChildInt(node, QStringLiteral("Height"));
    card->ScanSetIndex = TXmlHandler::GetChildInt(node, QStringLiteral("ScanSetIndex"));
    card->CommunicationType = TXmlHandler::GetChildInt(node, QStringLiteral("CommunicationType"));
    card->BrightValue = TXmlHandler::GetChildInt(node, QStringLiteral("BrightValue"));
    card->IsTimingSwitchScreen = TXmlHandler::GetChildInt(node, QStringLiteral("IsTimingSwitchScreen"));
    card->Capcity = TXmlHandler::GetChildInt(node, QStringLiteral("Capcity"));
    card->Selected = TXmlHandler::GetChildBool(node, QStringLiteral("Selected")) ? 1 : 0;
    // The stored server is not read: every card goes through the group's server.
    if (!node.firstChildElement(GprsParameterElement).isNull()) {
        TGprsParameterInfo &gprs = card->GprsParameter();
        // The modem id follows the card's Id; the ModemId that writeColonyCard stores is not read
        // back.
        gprs.SetModemId(card->Id);
        gprs.SetIp(server.Ip);
        gprs.SetPort(server.Port);
        gprs.SetAccount(server.Account);
        gprs.SetPassword(server.Password);
        gprs.SetEnableAuth(server.EnableAuthen);
    }
    return card;
}

// Writes the elements readColonyCard looks for, so the two must change together. The GprsParameter
// element is written for every card, which means a card saved once gets the server's values on its
// next load.
void writeColonyCard(QDomElement &node, const TColonyCardInfo &card)
{
    TXmlHandler::SetChildText(node, QStringLiteral("Id"), card.Id);
    TXmlHandler::SetChildInt(node, QStringLiteral("GroupId"), card.GroupId);
    TXmlHandler::SetChildText(node, QStringLiteral("Name"), card.Name);
    TXmlHandler::SetChildText(node, QStringLiteral("Model"), card.Model);
    TXmlHandler::SetChildInt(node, QStringLiteral("Width"), card.Width);
    TXmlHandler::SetChildInt(node, QStringLiteral("Height"), card.Height);
    TXmlHandler::SetChildInt(node, QStringLiteral("ScanSetIndex"), card.ScanSetIndex);
    TXmlHandler::SetChildInt(node, QStringLiteral("CommunicationType"), card.CommunicationType);
    TXmlHandler::SetChildInt(node, QStringLiteral("BrightValue"), card.BrightValue);
    TXmlHandler::SetChildInt(node, QStringLiteral("IsTimingSwitchScreen"), card.IsTimingSwitchScreen);
    TXmlHandler::SetChildInt(node, QStringLiteral("Capcity"), card.Capcity);
    // Selected is an integer in memory but a boolean in the file, so any non-zero value comes back
    // as 1.
    TXmlHandler::SetChildBool(node, QStringLiteral("Selected"), card.Selected != 0);
    QDomElement gprsNode = findOrAppend(node, GprsParameterElement);
    const TGprsParameterInfo &gprs = card.GprsParameter();
    TXmlHandler::SetChildText(gprsNode, QStringLiteral("ModemId"), gprs.ModemId());
    TXmlHandler::SetChildText(gprsNode, QStringLiteral("Ip"), gprs.Ip());
    TXmlHandler::SetChildInt(gprsNode, QStringLiteral("Port"), gprs.Port());
    TXmlHandler::SetChildText(gprsNode, QStringLiteral("Account"), gprs.Account());
    TXmlHandler::SetChildText(gprsNode, QStringLiteral("Password"), gprs.Password());
    TXmlHandler::SetChildBool(gprsNode, QStringLiteral("EnableAuth"), gprs.EnableAuth());
}

bool isAbsoluteFileName(const QString &fileName)
{
    // A drive path such as C:\signs\a.qvp counts as absolute on every platform. Qt alone would
    // call it relative outside Windows, and it would then be joined to the project folder.
    return fileName.contains(QLatin1String(":\\")) || QDir::isAbsolutePath(fileName);
}

} // namespace

// The three bytes are equal, so the grey is the same whether read in RGB or BGR order.
std::int32_t GetLedOffColor()
{
    return 0x444444;
}

// m_appFolder has to be initialised before the other folders because GetConfigFolder and the logs
// path are built from it. Settings and logs may each end up in a user folder instead of the
// program's own. An empty tickCount selects bootTicks.
TSystemConfigHandler::TSystemConfigHandler(const QString &appFolder, TickCount tickCount)
    : m_appFolder(QDir(appFolder).absolutePath() + QLatin1Char('/')),
      m_settingsFolder(UserFolders::Writable(GetConfigFolder(), UserFolders::SettingsFolder())),
      m_logRootFolder(UserFolders::WritingDenied(m_appFolder + QStringLiteral("logs")) ? UserFolders::StateFolder()
                                                                                      : m_appFolder),
      m_tickCount(tickCount ? std::move(tickCount) : TickCount(&bootTicks))
{
}

TSystemConfigHandler::~TSystemConfigHandler()
{
    // The exchange clears the pointer only if this object is the installed one, so destroying
    // another store leaves the installed one in place. It needs a copy of this because a failed
    // exchange overwrites its first argument.
    TSystemConfigHandler *self = this;
    installedStore.compare_exchange_strong(self, nullptr);
}

// Returns the installed store or, when there is none, a fallback that lives until the process
// ends. The fallback loads no files and starts with the default scan set, so index 0 is valid in
// it.
TSystemConfigHandler &TSystemConfigHandler::Instance()
{
    static TSystemConfigHandler *const withoutFiles = [] {
        static TSystemConfigHandler store;
        store.m_scanSets.append(TScanSetInfo::defaultSet());
        return &store;
    }();
    TSystemConfigHandler *store = installedStore.load();
    return store ? *store : *withoutFiles;
}

// The store is not owned here and must outlive its use through Instance. Passing null brings the
// fallback back.
void TSystemConfigHandler::SetInstance(TSystemConfigHandler *handler)
{
    installedStore.store(handler);
}

// Loads everything the store keeps, in an order that matters. The result speaks for the scan sets
// alone: it is false when none were stored and the default one could not be saved, and
// InitFailureText then gives the reason.
bool TSystemConfigHandler::LoadSettings()
{
    // Installed first, so that failures in the steps below reach the log.
    TLogHandler::Install(std::make_shared<TLogHandler>(m_logRootFolder));
    m_initFailure.clear();
    for (const QString &folder : {GetProjectFolder(), GetBinFolder(), GetConfigFolder(), GetSettingsFolder()})
        QDir().mkpath(folder);
    // Must run before the loaders, so that they do not open a damaged file or one with leftovers
    // beside it.
    tidySettingsFiles();
    // LoadScanSetInfos appends, so a repeated load would otherwise list each set twice.
    m_scanSets.clear();
    LoadScanSetInfos();
    // The default set is added only to an empty list, as on a first start.
    const bool result = !m_scanSets.isEmpty() || AddDefaultScanSet();
    LoadGprsColonySettings(QuorvelHelper::GetGprsColonySettings());
    LoadGprsIdFilters();
    LoadColonyClientInfo();
    LoadColonyCardNames();
    return result;
}

// The general message, followed on a second line by the reason AddDefaultScanSet recorded, if
// there is one.
QString TSystemConfigHandler::InitFailureText() const
{
    const QString text =
        MessageText("Comm.InitFail", "初始化失败！");
    return m_initFailure.isEmpty() ? text : text + QLatin1Char('\n') + m_initFailure;
}

QString TSystemConfigHandler::GetAppFolder() const
{
    return m_appFolder;
}

QString TSystemConfigHandler::GetProjectFolder() const
{
    return m_appFolder + QStringLiteral("Project/");
}

QString TSystemConfigHandler::GetConfigFolder() const
{
    return m_appFolder + QStringLiteral("config/");
}

QString TSystemConfigHandler::GetSettingsFolder() const
{
    return m_settingsFolder;
}

// The root is the program folder or the user's state folder, as chosen in the constructor; the
// logs part is added in either case.
QString TSystemConfigHandler::GetLogFolder() const
{
    return m_logRootFolder + QStringLiteral("logs/");
}

QString TSystemConfigHandler::GetBinFolder() const
{
    return m_appFolder + QStringLiteral("bin/");
}

QString TSystemConfigHandler::GetDefaultProjectFileName() const
{
    return GetProjectFolder() + QStringLiteral("Quorvel.qvp");
}

// Returns a name in the project folder that no file has and that this store has not given out
// before. The file is not created here, so the last number must be remembered: a second call in
// the same millisecond would otherwise get the same name.
QString TSystemConfigHandler::GetTempRtfFileName()
{
    QMutexLocker locker(&m_tempNameLock);
    // If the last number was 500 and the clock still says 500, this starts at 501; should
    // qv501.rtf exist, the loop moves on to 502.
    std::int64_t number = std::max(m_tickCount(), m_lastTempNumber + 1);
    auto nameOf = [this](std::int64_t n) { return GetProjectFolder() + QStringLiteral("qv%1.rtf").arg(n); };
    while (QFileInfo::exists(nameOf(number)))
        ++number;
    m_lastTempNumber = number;
    return nameOf(number);
}

QString TSystemConfigHandler::configsFileName() const
{
    return GetSettingsFolder() + QStringLiteral("configs.xml");
}

// Clears leftovers of earlier saves and moves damaged files out of the way, collecting the names
// of the copies kept. The try stands inside the loop, so a file that cannot be set aside is logged
// and the remaining ones are still handled.
void TSystemConfigHandler::tidySettingsFiles()
{
    m_damagedSettingsCopies.clear();
    for (const QString &fileName : {configsFileName(), colonySettingsFileName(), colonyGroupsFileName()}) {
        SafeFile::removeLeftovers(fileName);
        try {
            const QString kept = TXmlHandler::setAsideIfDamaged(fileName);
            if (!kept.isEmpty())
                m_damagedSettingsCopies.append(kept);
        } catch (const QvError &error) {
            TLogHandler::Log(error.message());
        }
    }
}

QDomDocument TSystemConfigHandler::openConfigs() const
{
    return TXmlHandler::openForUpdate(configsFileName(), ConfigsRoot);
}

// Appends the stored sets in file order. A missing file or element adds nothing, which
// LoadSettings takes as the cue to store the default set.
void TSystemConfigHandler::LoadScanSetInfos()
{
    QDomDocument document;
    if (!TXmlHandler::loadFile(configsFileName(), document))
        return;
    const QDomElement infos = document.documentElement().firstChildElement(ScanSetInfosElement);
    // Children are taken whatever their element name, which matches the way SaveScanSetInfo counts
    // positions with childElementAt.
    for (QDomElement entry = infos.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement())
        m_scanSets.append(readScanSet(entry));
}

// Turns a failed save into false and keeps the reason for InitFailureText, so the start of the
// program is not cut short by an exception.
bool TSystemConfigHandler::AddDefaultScanSet()
{
    try {
        return SaveScanSetInfo(TScanSetInfo::defaultSet(), -1, ssmAdd);
    } catch (const QvError &error) {
        TLogHandler::Log(QStringLiteral("Storing the default scan set failed: ") + error.message());
        m_initFailure = error.message();
        return false;
    }
}

// Adds, changes or deletes one set, first in the file and then in the list. Returns false, with
// nothing changed, for an unknown mode, an index outside the list, a built-in set to be deleted or
// an entry the file does not have. Errors in opening or writing the file pass to the caller as
// QvError.
bool TSystemConfigHandler::SaveScanSetInfo(const TScanSetInfo &scanSet, int index, int mode)
{
    if (mode != ssmAdd && mode != ssmModify && mode != ssmDelete)
        return false;
    // Adding ignores the index, so its callers pass -1.
    const bool existing = index >= 0 && index < m_scanSets.size();
    if (mode != ssmAdd && !existing)
        return false;
    // Either flag is enough to refuse, so a caller's altered copy cannot get the built-in set
    // deleted.
    if (mode == ssmDelete && (scanSet.DefaultTemplate || m_scanSets.at(index).DefaultTemplate))
        return false;

    QDomDocument document = openConfigs();
    QDomElement root = document.documentElement();
    QDomElement infos = root.firstChildElement(ScanSetInfosElement);
    if (mode == ssmAdd) {
        infos = findOrAppend(root, ScanSetInfosElement);
        QDomElement entry = infos.appendChild(document.createElement(ScanSetInfoElement)).toElement();
        writeScanSet(entry, scanSet);
    } else {
        // The file holds the list's entries in the list's order, so the entry
        // is found by position: two sets of the same name cannot be confused.
        QDomElement entry = childElementAt(infos, index);
        // The file can hold fewer entries than the list, for instance when it was changed outside
        // the program.
        if (entry.isNull())
            return false;
        if (mode == ssmModify)
            writeScanSet(entry, scanSet);
        else
            infos.removeChild(entry);
    }
    // Saved before the list is touched: if this throws, the list still matches the old file, and
    // positions in the two continue to agree.
    TXmlHandler::saveFile(document, configsFileName());

    if (mode == ssmAdd) {
        m_scanSets.append(scanSet);
    } else if (mode == ssmModify) {
        m_scanSets[index] = scanSet;
    } else {
        // Called while the list still holds the set. After the removal later sets move down by
        // one, so when 1 is deleted the old index 2 becomes 1, and stored indexes have to follow.
        if (m_onScanSetDeleted)
            m_onScanSetDeleted(index);
        m_scanSets.removeAt(index);
    }
    return true;
}

// Compares the scanning values and not the name. The first match wins when several sets scan
// alike, and -1 means there is none.
int TSystemConfigHandler::IndexOfScanSet(const TScanSetInfo &scanSet) const
{
    for (int i = 0; i < m_scanSets.size(); ++i) {
        if (m_scanSets.at(i).Equals(scanSet))
            return i;
    }
    return -1;
}

QString TSystemConfigHandler::UniqueScanSetName() const
{
    const QString base = MessageText("Comm.UnknownScanSetName", "未知扫描");
    auto nameTaken = [this](const QString &name) {
        return std::any_of(m_scanSets.cbegin(), m_scanSets.cend(),
                           [&name](const TScanSetInfo &s) { return s.Name == name; });
    };
    // Takes the lowest free number: with 1 and 3 in use the result ends in 2. The list is finite,
    // so the loop ends.
    int n = 1;
    while (nameTaken(base + QLatin1Char(' ') + QString::number(n)))
        ++n;
    return base + QLatin1Char(' ') + QString::number(n);
}

// Stores a copy under a fresh name and returns its index, which is the last one because adding
// appends. On failure the result is 0, so the caller goes on with the first set and cannot tell
// this from a new set at index 0.
int TSystemConfigHandler::AddScanSetWithUniqueName(const TScanSetInfo &scanSet)
{
    TScanSetInfo copy = scanSet;
    copy.Name = UniqueScanSetName();
    // A copy that kept the flag could not be deleted later.
    copy.DefaultTemplate = false;
    try {
        return SaveScanSetInfo(copy, -1, ssmAdd) ? int(m_scanSets.size()) - 1 : 0;
    } catch (const QvError &error) {
        TLogHandler::Log(QStringLiteral("Storing a scan set read from a card failed: ") + error.message());
        return 0;
    }
}

// The set's name serves as the message key, so ScanSetName1 is looked up as Comm.ScanSetName1,
// with the plain name passed along as the default text.
QString TSystemConfigHandler::GetScanSetCaption(const TScanSetInfo &scanSet) const
{
    return TLanguageHandler::Instance().GetMessage(QStringLiteral("Comm.") + scanSet.Name, scanSet.Name);
}

void TSystemConfigHandler::GetScanSetCaptions(QStringList &captions) const
{
    // Captions follow the list's order. If the caller's list starts empty, a caption's position is
    // also its scan-set index.
    for (const TScanSetInfo &scanSet : m_scanSets)
        captions.append(GetScanSetCaption(scanSet));
}

// Reverses the shortening done by SetLastProjectFileName. An absolute path is returned without
// checking that the file exists; a relative one is joined to the project folder and returned only
// if it names a file. In the remaining cases the result is empty.
QString TSystemConfigHandler::GetLastProjectFileName() const
{
    QDomDocument document;
    if (!TXmlHandler::loadFile(configsFileName(), document))
        return {};
    const QDomElement params = document.documentElement().firstChildElement(SystemParamsElement);
    const QDomElement stored = params.firstChildElement(LastProjectElement);
    if (stored.isNull())
        return {};
    const QString text = stored.text();
    if (isAbsoluteFileName(text))
        return text;
    const QString fileName = GetProjectFolder() + text;
    return !text.isEmpty() && QFileInfo(fileName).isFile() ? fileName : QString();
}

void TSystemConfigHandler::SetLastProjectFileName(const QString &fileName)
{
    QString stored = fileName;
    // A project inside the project folder is stored by its relative name, a.qvp for Project/a.qvp,
    // so the entry still works after the program folder has moved. Paths elsewhere are stored
    // whole.
    if (stored.startsWith(GetProjectFolder(), FileNameCase))
        stored.remove(0, GetProjectFolder().size());
    try {
        QDomDocument document = openConfigs();
        QDomElement params = findOrAppend(document.documentElement(), SystemParamsElement);
        TXmlHandler::SetChildText(params, LastProjectElement, stored);
        TXmlHandler::saveFile(document, configsFileName());
    } catch (const QvError &error) {
        // The last project is only a convenience at the next start, so a failure is logged and not
        // passed to the caller.
        TLogHandler::Log(QStringLiteral("Storing the last project failed: ") + error.message());
    }
}

// Without a file or a stored element the client values in memory stay as they are.
void TSystemConfigHandler::LoadColonyClientInfo()
{
    QDomDocument document;
    if (!TXmlHandler::loadFile(configsFileName(), document))
        return;
    const QDomElement client = document.documentElement().firstChildElement(ColonyClientElement);
    if (client.isNull())
        return;
    m_colonyClient.Ip = TXmlHandler::GetChildText(client, QStringLiteral("Ip"));
    m_colonyClient.Port = TXmlHandler::GetChildInt(client, QStringLiteral("Port"));
    m_colonyClient.Password = TXmlHandler::GetChildText(client, QStringLiteral("Password"));
}

// Unlike SetLastProjectFileName, this lets a QvError through, so the caller has to report a failed
// save.
void TSystemConfigHandler::SaveColonyClientInfo()
{
    QDomDocument document = openConfigs();
    QDomElement client = findOrAppend(document.documentElement(), ColonyClientElement);
    TXmlHandler::SetChildText(client, QStringLiteral("Ip"), m_colonyClient.Ip);
    TXmlHandler::SetChildInt(client, QStringLiteral("Port"), m_colonyClient.Port);
    TXmlHandler::SetChildText(client, QStringLiteral("Password"), m_colonyClient.Password);
    TXmlHandler::saveFile(document, configsFileName());
}

QString TSystemConfigHandler::colonySettingsFileName() const
{
    return GetSettingsFolder() + QStringLiteral("gcsettings.xml");
}

QString TSystemConfigHandler::colonyGroupsFileName() const
{
    return GetSettingsFolder() + QStringLiteral("gprsgroups.xml");
}

void TSystemConfigHandler::LoadGprsColonySettings(GprsColonySettingsInfo &info)
{
    QDomDocument document;
    if (!TXmlHandler::loadFile(colonySettingsFileName(), document))
        return;
    const QDomElement root = document.documentElement();
    // A root without child elements holds no settings; reading on would replace the values in info
    // with those of missing elements.
    if (root.firstChildElement().isNull())
        return;
    info.Ip = TXmlHandler::GetChildText(root, QStringLiteral("Ip"));
    info.Port = TXmlHandler::GetChildInt(root, QStringLiteral("Port"));
    info.Account = TXmlHandler::GetChildText(root, QStringLiteral("Account"));
    info.Password = TXmlHandler::GetChildText(root, QStringLiteral("Password"));
    info.EnableAuthen = TXmlHandler::GetChildBool(root, QStringLiteral("EnableAuthen"));
    info.EnableAutoFillScreen = TXmlHandler::GetChildBool(root, QStringLiteral("EnableAutoFillScreen"));
    const QDomElement fonts = root.firstChildElement(FontInfosElement);
    for (QDomElement font = fonts.firstChildElement(); !font.isNull(); font = font.nextSiblingElement()) {
        const std::int32_t height = TXmlHandler::GetChildInt(font, QStringLiteral("Height"));
        const std::int32_t size = TXmlHandler::GetChildInt(font, QStringLiteral("Size"));
        // A font entry with a missing, zero or negative height or size is skipped.
        if (height > 0 && size > 0)
            info.FontInfos.append(GprsColonyFontInfo::Create(height, size));
    }
}

// Sets these six elements and leaves the others in the opened document alone. The font list in
// info is not written, so a change to it in memory does not reach the file.
void TSystemConfigHandler::SaveGprsColonySettings(const GprsColonySettingsInfo &info)
{
    QDomDocument document = TXmlHandler::openForUpdate(colonySettingsFileName(), ColonySettingsRoot);
    QDomElement root = document.documentElement();
    TXmlHandler::SetChildText(root, QStringLiteral("Ip"), info.Ip);
    TXmlHandler::SetChildInt(root, QStringLiteral("Port"), info.Port);
    TXmlHandler::SetChildText(root, QStringLiteral("Account"), info.Account);
    TXmlHandler::SetChildText(root, QStringLiteral("Password"), info.Password);
    TXmlHandler::SetChildBool(root, QStringLiteral("EnableAuthen"), info.EnableAuthen);
    TXmlHandler::SetChildBool(root, QStringLiteral("EnableAutoFillScreen"), info.EnableAutoFillScreen);
    TXmlHandler::saveFile(document, colonySettingsFileName());
}

// Replaces the contents of groups. They are cleared before the file is opened, so a missing file
// gives empty lists and not the previous ones. Because it reads the shared server settings, this
// belongs on the GUI thread, after LoadGprsColonySettings.
void TSystemConfigHandler::LoadGprsColonyCardGroups(TGprsColonyCardGroupsInfo &groups)
{
    groups.Cards.clear();
    groups.Groups.clear();
    QDomDocument document;
    if (!TXmlHandler::loadFile(colonyGroupsFileName(), document))
        return;
    const QDomElement root = document.documentElement();
    const GprsColonySettingsInfo &server = QuorvelHelper::GetGprsColonySettings();
    const QDomElement cards = root.firstChildElement(CardInfosElement);
    for (QDomElement card = cards.firstChildElement(); !card.isNull(); card = card.nextSiblingElement())
        groups.Cards.add(readColonyCard(card, server));
    const QDomElement stored = root.firstChildElement(GroupInfosElement);
    for (QDomElement group = stored.firstChildElement(); !group.isNull(); group = group.nextSiblingElement())
        groups.Groups.append({TXmlHandler::GetChildInt(group, QStringLiteral("Id")),
                              TXmlHandler::GetChildText(group, QStringLiteral("Name"))});
}

// Rebuilds both lists in the file from memory, so cards and groups removed in memory disappear
// from it, while other elements under the root stay. A failed save raises before the card names
// are refreshed.
void TSystemConfigHandler::SaveGprsColonyCardGroups(const TGprsColonyCardGroupsInfo &groups)
{
    QDomDocument document = TXmlHandler::openForUpdate(colonyGroupsFileName(), ColonyGroupsRoot);
    QDomElement root = document.documentElement();
    QDomElement cards = emptiedOrAppended(root, CardInfosElement);
    for (const TColonyCardInfo *card : groups.Cards) {
        QDomElement node = cards.appendChild(document.createElement(CardInfoElement)).toElement();
        writeColonyCard(node, *card);
    }
    QDomElement stored = emptiedOrAppended(root, GroupInfosElement);
    for (const TColonyCardGroupInfo &group : groups.Groups) {
        QDomElement node = stored.appendChild(document.createElement(GroupInfoElement)).toElement();
        TXmlHandler::SetChildInt(node, QStringLiteral("Id"), group.Id);
        TXmlHandler::SetChildText(node, QStringLiteral("Name"), group.Name);
    }
    TXmlHandler::saveFile(document, colonyGroupsFileName());
    // Brings the names used by ColonyCardNames and IsColonyCardName into line with the file just
    // written.
    LoadColonyCardNames();
}

// Reads the names into a local list and takes the lock only for the final assignment, so threads
// asking for names do not wait for the disk. A missing file leaves the list empty.
void TSystemConfigHandler::LoadColonyCardNames()
{
    QStringList names;
    QDomDocument document;
    if (TXmlHandler::loadFile(colonyGroupsFileName(), document)) {
        const QDomElement cards = document.documentElement().firstChildElement(CardInfosElement);
        for (QDomElement card = cards.firstChildElement(); !card.isNull(); card = card.nextSiblingElement())
            names.append(TXmlHandler::GetChildText(card, QStringLiteral("Name")));
    }
    QMutexLocker locker(&m_colonyCardNamesLock);
    m_colonyCardNames = names;
}

QStringList TSystemConfigHandler::ColonyCardNames() const
{
    // The copy is made under the lock, so the caller's list is unaffected when the names are
    // reloaded.
    QMutexLocker locker(&m_colonyCardNamesLock);
    return m_colonyCardNames;
}

bool TSystemConfigHandler::IsColonyCardName(const QString &name) const
{
    QMutexLocker locker(&m_colonyCardNamesLock);
    return m_colonyCardNames.contains(name, Qt::CaseInsensitive);
}

// Renames the first card whose name matches, directly in the file, and then refreshes the names in
// memory. Returns false when there is no file or no match; a failed save raises and leaves the
// names in memory as they were. Card groups a caller loaded earlier keep the old name.
bool TSystemConfigHandler::RenameColonyCard(const QString &oldName, const QString &newName)
{
    QDomDocument document;
    if (!TXmlHandler::loadFile(colonyGroupsFileName(), document))
        return false;
    const QDomElement cards = document.documentElement().firstChildElement(CardInfosElement);
    for (QDomElement card = cards.firstChildElement(); !card.isNull(); card = card.nextSiblingElement()) {
        // The same rule as IsColonyCardName, so that every display it
        // names can be renamed.
        if (TXmlHandler::GetChildText(card, QStringLiteral("Name")).compare(oldName, Qt::CaseInsensitive) != 0)
            continue;
        TXmlHandler::SetChildText(card, QStringLiteral("Name"), newName);
        TXmlHandler::saveFile(document, colonyGroupsFileName());
        LoadColonyCardNames();
        return true;
    }
    return false;
}

// Reads the filters from the config folder beside the program, not from the settings folder, which
// may be the user's. Despite its extension the file is read as plain data, up to the manager's
// size limit.
void TSystemConfigHandler::LoadGprsIdFilters()
{
    try {
        m_gprsIdFilters.LoadFromBytes(
            SafeFile::read(GetConfigFolder() + QStringLiteral("GprsFilters.dll"), TGprsIdFilterManager::MaxFileSize));
    } catch (const QvError &) {
        // Missing, unreadable, a device or FIFO, or oversized: no filters.
        m_gprsIdFilters.Clear();
    }
}

QString TSystemConfigHandler::SaveFailureText(const QString &reason)
{
    // The reason is passed as the argument for the %s in the message.
    return MessageText("Comm.SaveSettingsFail", "保存设置失败：%s", {reason});
}

QString TSystemConfigHandler::GetFileVersion() const
{
    return QCoreApplication::applicationVersion();
}

// Description and pattern are separated by a bar. Qt's own file dialogs use a different form, so a
// caller that opens one must convert the text.
QString TSystemConfigHandler::GetProjectFileFilter() const
{
    return MessageText("Comm.ProjectFileFilter", "Quorvel工程文件") + QStringLiteral("(*.qvp)|*.qvp");
}

// Replaces the poster for later messages. A thread that has already copied the old one may still
// call it after this returns, so whatever the old poster refers to must live on for that long.
void TSystemConfigHandler::SetStatusPoster(StatusPoster poster)
{
    QMutexLocker locker(&m_posterLock);
    m_statusPoster = std::move(poster);
}

void TSystemConfigHandler::SetStatusReportPoster(StatusReportPoster poster)
{
    QMutexLocker locker(&m_posterLock);
    m_reportPoster = std::move(poster);
}

// Sends progress to the report poster only; the poster that takes just a code is left out, unlike
// in PostStatusMessage.
void TSystemConfigHandler::PostStatusProgress(int code, const QString &detail) const
{
    StatusReportPoster reportPoster;
    {
        QMutexLocker locker(&m_posterLock);
        reportPoster = m_reportPoster;
    }
    // Called on a copy, after the lock is released. A poster that posts again or installs another
    // one would otherwise deadlock, since QMutex is not recursive.
    if (reportPoster)
        reportPoster(code, detail);
}

void TSystemConfigHandler::PostStatusMessage(int code) const
{
    PostStatusMessage(code, QString());
}

// Sends the code to both posters, with the detail going only to the report poster. Either may be
// unset and is then skipped.
void TSystemConfigHandler::PostStatusMessage(int code, const QString &detail) const
{
    StatusPoster poster;
    StatusReportPoster reportPoster;
    {
        // Both are copied under one lock and called after it, in the same way as in
        // PostStatusProgress.
        QMutexLocker locker(&m_posterLock);
        poster = m_statusPoster;
        reportPoster = m_reportPoster;
    }
    if (poster)
        poster(code);
    if (reportPoster)
        reportPoster(code, detail);
}
