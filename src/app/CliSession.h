#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class SharedLock;
class TCardModelInfoHandler;
class TLanguageHandler;
class TLedFactory;
class TLedFactoryList;
class TProgramInfo;
class TRegionInfo;
class TSystemConfigHandler;
class UiServices;

// Input the user got wrong (a display, program or region that is not there,
// a region of a kind without text, a file that cannot be read): the command
// line ends with status 2. The text is in the chosen language.
class CliInputError : public std::runtime_error
{
public:
    explicit CliInputError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The language texts of the program folder, installed as the process-wide
// ones while it lives: even the usage is told in the chosen language.
class CliLanguage
{
public:
    explicit CliLanguage(const QString &appFolder);
    ~CliLanguage();
    CliLanguage(const CliLanguage &) = delete;
    CliLanguage &operator=(const CliLanguage &) = delete;

private:
    QDomDocument m_document;
    std::unique_ptr<TLanguageHandler> m_handler;
};

// What a call of quorvel-cli works in: the program's folder, with its
// language texts, settings store and card-model table installed as the
// process-wide ones while the session lives (as the window installs them),
// and the project read from its file. Nothing here needs a screen.
class CliSession
{
public:
    // Raises QvError when the program's settings or its card-model table
    // cannot be read: the window would not start either.
    explicit CliSession(const QString &appFolder);
    ~CliSession();

    CliSession(const CliSession &) = delete;
    CliSession &operator=(const CliSession &) = delete;

    enum class Use {
        Read,
        // The project is locked before it is read, until the session ends:
        // another change waits for it, and the editor's copy is not
        // written over (ProjectLock).
        Change,
    };

    // Reads `fileName`, or without one the project the window would open at
    // its start: the last project opened, else the default project. Raises
    // CliInputError when there is no such file, QvError when it cannot be
    // read or cannot be locked for a change.
    void LoadProject(const QString &fileName, Use use = Use::Read);
    const QString &ProjectFileName() const { return m_projectFileName; }
    TLedFactoryList &Project() { return *m_project; }

    // A display, program or region by its name or its 1-based number; raises
    // CliInputError, naming what exists, for an unknown or ambiguous one.
    TLedFactory &Display(const QString &selector);
    // The displays `selectors` name, in their order, or all of the project's.
    QList<TLedFactory *> Displays(const QStringList &selectors, bool all);
    // The display's 1-based number in the project, as `list` shows it.
    int DisplayNumber(const TLedFactory &display) const;
    TProgramInfo &Program(TLedFactory &display, const QString &selector);
    TRegionInfo &Region(TProgramInfo &program, const QString &selector);

    // Writes the project, loaded for a change, over its file as the window
    // saves it: whole or not at all. Raises QvError.
    void SaveProject();

private:
    CliLanguage m_language;
    std::unique_ptr<TSystemConfigHandler> m_settings;
    std::unique_ptr<TCardModelInfoHandler> m_cardModels;
    std::shared_ptr<UiServices> m_previousServices;
    std::unique_ptr<TLedFactoryList> m_project;
    QString m_projectFileName;
    std::unique_ptr<SharedLock> m_projectLock;
};
