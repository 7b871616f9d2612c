/*
 * Sets up the process-wide services a command-line call needs, loads a project into them and
 * resolves the words a user typed to objects in that project. Construction goes language, message
 * handling, settings, card models, and each later step relies on the earlier ones; the destructor
 * takes the installed ones out again. Commands then call LoadProject and look up a display, a
 * program in it and a region in that program, all through one shared lookup that raises
 * CliInputError on a miss. SaveProject works only after a load for a change.
 */
#include "CliSession.h"

#include "LanguageHandler.h"
#include "MessageText.h"
#include "QvError.h"
#include "SharedLock.h"
#include "UiServices.h"
#include "uCardModelInfo.h"
#include "uGprsHelper.h"
#include "uLedFactory.h"
#include "uModelViews.h"
#include "uProgramInfo.h"
#include "uProjectHandler.h"
#include "uRegionInfo.h"
#include "uRegionKinds.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// With no one to ask, a message goes to standard error and every question
// is answered No: nothing is done that a user would have had to agree to.
class ConsoleUiServices : public UiServices
{
public:
    void showMessage(QObject *, Icon, const QString &text, const QString &) override
    {
        QTextStream(stderr) << text << Qt::endl;
    }
    Answer askYesNo(QObject *, const QString &, const QString &, bool) override { return No; }
    // Empty results from here on read as a dialog the user cancelled; the QColor is likewise an
    // invalid one.
    QString getOpenFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QStringList getOpenFileNames(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QColor getColor(QObject *, const QColor &) override { return {}; }
};

// "1. name", one a line, for a refusal that lists what exists.
QString numberedNames(const QStringList &names)
{
    QStringList lines;
    for (int i = 0; i < names.size(); ++i)
        lines.append(QStringLiteral("  %1. %2").arg(i + 1).arg(names.at(i)));
    return lines.join(QLatin1Char('\n'));
}

// The position of the item `selector` names among `names`: a number is a
// 1-based position, anything else a name that must be there exactly once.
int select(const QString &selector, const QStringList &names, const char *unknownKey, const char *unknownDefault,
           const char *ambiguousKey, const char *ambiguousDefault)
{
    // With the names "A", "5", "A": "2" gives index 1, "A" is ambiguous, and "5" is unknown,
    // because a word that parses as a number is never looked up as a name. An item named with
    // digits is therefore reached by its position only.
    bool isNumber = false;
    const int number = selector.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= names.size())
        return number - 1;
    const qsizetype matches = names.count(selector);
    if (!isNumber && matches == 1)
        return int(names.indexOf(selector));
    const bool ambiguous = !isNumber && matches > 1;
    const QString text = ambiguous ? MessageText(ambiguousKey, ambiguousDefault, {selector})
                                   : MessageText(unknownKey, unknownDefault, {selector});
    // The numbers listed are the ones accepted as a selector, so the user can retype one straight
    // from the message.
    throw CliInputError(text + QLatin1Char('\n') + numberedNames(names));
}

} // namespace

CliLanguage::CliLanguage(const QString &appFolder)
{
    TLanguageHandler::Environment environment = TLanguageHandler::Environment::system();
    environment.rootFolder = appFolder;
    m_handler = std::make_unique<TLanguageHandler>(&m_document, nullptr, environment);
    // The installed pointer does not own the handler; m_handler does, and it works on m_document,
    // which is declared before it and so outlives it.
    TLanguageHandler::SetInstance(m_handler.get());
}

CliLanguage::~CliLanguage()
{
    // Runs before the members are destroyed, so the global pointer never refers to a dead handler.
    TLanguageHandler::SetInstance(nullptr);
}

// m_language is initialised before the body runs, so the failures raised below can already be told
// in the chosen language.
CliSession::CliSession(const QString &appFolder) : m_language(appFolder)
{
    m_previousServices = UiServices::install(std::make_shared<ConsoleUiServices>());
    m_settings = std::make_unique<TSystemConfigHandler>(appFolder);
    if (!m_settings->LoadSettings())
        throw QvError(m_settings->InitFailureText());
    TSystemConfigHandler::SetInstance(m_settings.get());
    for (const QString &kept : m_settings->DamagedSettingsCopies())
        QTextStream(stderr) << MessageText("Comm.SettingsReset", "设置文件已损坏，已恢复默认设置。原来的文件保存为“%s”。",
                                           {QDir::toNativeSeparators(kept)})
                            << Qt::endl;
    // Needs the loaded settings for the folder. An empty model table counts as a failed load.
    m_cardModels = std::make_unique<TCardModelInfoHandler>(m_settings->GetConfigFolder());
    if (m_cardModels->ModelNames().isEmpty())
        throw MessageError("Comm.CliLoadSystemConfigFail", "加载系统配置失败！");
    TCardModelInfoHandler::SetInstance(m_cardModels.get());
    RegisterRegionKinds();
    ModelViews::Install(nullptr);
    // As the editor loads it: without the client every GPRS display is out of reach.
    GprsHelper2::LoadLibrary(appFolder);
    // An empty list rather than null: a lookup before LoadProject ends in CliInputError instead of
    // dereferencing nothing.
    m_project = std::make_unique<TLedFactoryList>();
}

CliSession::~CliSession()
{
    m_projectLock.reset();
    // Destroyed by hand while the settings and card models are still installed; left to member
    // destruction, it would go after both had been taken out.
    m_project.reset();
    if (m_cardModels)
        TCardModelInfoHandler::SetInstance(nullptr);
    if (m_settings)
        TSystemConfigHandler::SetInstance(nullptr);
    UiServices::install(m_previousServices);
}

void CliSession::LoadProject(const QString &fileName, Use use)
{
    QString toLoad = fileName;
    if (toLoad.isEmpty()) {
        const QString last = m_settings->GetLastProjectFileName();
        const QString fallback = m_settings->GetDefaultProjectFileName();
        // A remembered project that has since been deleted or moved falls back to the default one.
        // A name given by the caller gets no such fallback and is refused below.
        toLoad = !last.isEmpty() && QFileInfo::exists(last) ? last : fallback;
    }
    if (!QFileInfo(toLoad).isFile())
        throw CliInputError(MessageText("Comm.CliNoProject", "没有工程文件“%s”。", {QDir::toNativeSeparators(toLoad)}));
    if (use == Use::Change) {
        m_projectLock = ProjectLock::TakeForChange(
            toLoad, [](const QString &waiting) { QTextStream(stderr) << waiting << Qt::endl; });
    }
    // Read into a local list first: if loading raises, m_project and m_projectFileName still
    // describe the earlier project.
    auto project = std::make_unique<TLedFactoryList>();
    GetProjectHandler().LoadFromFile(*project, toLoad);
    m_project = std::move(project);
    // Kept absolute, so that SaveProject writes to the same file even if the working directory
    // changes in between.
    m_projectFileName = QFileInfo(toLoad).absoluteFilePath();
}

TLedFactory &CliSession::Display(const QString &selector)
{
    // Filled in project order, so the index found among the names is also the index in the
    // project. Program and Region below depend on the same match.
    QStringList names;
    for (const TLedFactory *display : *m_project)
        names.append(display->MonitorInfo().Name());
    const int index = select(selector, names, "Comm.CliUnknownDisplay", "工程里没有显示屏“%s”。显示屏有：",
                             "Comm.CliAmbiguousDisplay", "工程里有多个显示屏名为“%s”，请用编号。显示屏有：");
    return *m_project->at(index);
}

QList<TLedFactory *> CliSession::Displays(const QStringList &selectors, bool all)
{
    // With `all` set the selectors are ignored. Otherwise one bad selector raises and no list is
    // returned. For a project of "A" and "B", the selectors "B", "2", "A" give B, then A.
    QList<TLedFactory *> displays;
    if (all) {
        for (TLedFactory *display : *m_project)
            displays.append(display);
        return displays;
    }
    for (const QString &selector : selectors) {
        TLedFactory *display = &Display(selector);
        // A name and a number may pick the same display: it goes once.
        if (!displays.contains(display))
            displays.append(display);
    }
    return displays;
}

int CliSession::DisplayNumber(const TLedFactory &display) const
{
    // Found by the object's address, not its name, so displays sharing a name still get different
    // numbers, and Display accepts that number back.
    return m_project->indexOf(&display) + 1;
}

TProgramInfo &CliSession::Program(TLedFactory &display, const QString &selector)
{
    QStringList names;
    for (const TProgramInfo *program : display.Programs())
        names.append(program->GetName());
    const int index = select(selector, names, "Comm.CliUnknownProgram", "显示屏里没有节目“%s”。节目有：",
                             "Comm.CliAmbiguousProgram", "显示屏里有多个节目名为“%s”，请用编号。节目有：");
    return *display.Programs().at(index);
}

TRegionInfo &CliSession::Region(TProgramInfo &program, const QString &selector)
{
    QStringList names;
    for (const TRegionInfo *region : program.Regions())
        names.append(region->GetName());
    const int index = select(selector, names, "Comm.CliUnknownRegion", "节目里没有区域“%s”。区域有：",
                             "Comm.CliAmbiguousRegion", "节目里有多个区域名为“%s”，请用编号。区域有：");
    return *program.Regions().at(index);
}

void CliSession::SaveProject()
{
    // The lock is the proof of a load with Use::Change; a session that loaded only with Use::Read
    // has none and is refused before the file is touched.
    if (!m_projectLock)
        throw QvError(QStringLiteral("The project was not loaded for a change."));
    GetProjectHandler().SaveToFile(*m_project, m_projectFileName);
}
