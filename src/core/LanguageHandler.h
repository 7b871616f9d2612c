#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

class QObject;

// Adds the items of a list literal such as "{'红','黄','绿'}" to `list`: when
// the text holds both "{" and "}", its first and last characters are dropped,
// the rest is split at every ",", one leading and one trailing "'" are removed
// from each piece and the non-empty pieces are added. Returns list's count.
int ParseListLiteral(const QString &text, QStringList &list);

// The user-visible texts of the program. Every text is looked up by a section
// (a window's class name, or "Messages" for general texts) and a dotted key
// (element names below the section) in the chosen language file; the caller's
// Chinese default is returned whenever the text is missing.
//
// The language files live in <root>/Languages: Languages.ini lists them
// (section Defines, name=file; section Selected, Index: 0 = automatic) and
// LanguageCodes.ini maps the system's language identifier to a culture code
// (section Codes). The handler loads the chosen file into a document lent by
// its owner. Lookups only read that document and may run on any thread while
// the language is not being changed.
//
// Windows are translated by control name through TLanguageTranslator in the
// window layer, which reads the same document through FindNode and IsLoaded.
class TLanguageHandler
{
public:
    // The complete files hold a few hundred kilobytes; a larger one is not read.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // Where the handler looks and what it takes the system's language to be.
    struct Environment
    {
        QString rootFolder;   // the program's root folder; the files are in its Languages folder
        int systemLanguageId; // the Windows language identifier of the system's language

        // The executable's folder and the system locale's identifier.
        static Environment system();
    };

    // Reads the language list and selects the stored choice (loading its file
    // into `document`). `owner` owns the warning shown when a file cannot be parsed.
    TLanguageHandler(QDomDocument *document, QObject *owner, const Environment &environment = Environment::system());
    ~TLanguageHandler();

    TLanguageHandler(const TLanguageHandler &) = delete;
    TLanguageHandler &operator=(const TLanguageHandler &) = delete;

    // The core lookup, not trimmed. The default comes back when no file is
    // loaded, the section or any part of the key is missing, or the key ends
    // on an element holding elements instead of text. An empty element gives
    // an empty text.
    QString GetText(const QString &section, const QString &key, const QString &defaultText) const;
    // Trimmed lookups in "Messages" (keys "Comm.…") and in a window's section (keys "Messages.…").
    QString GetMessage(const QString &key, const QString &defaultText) const;
    QString GetClassText(const QString &className, const QString &key, const QString &defaultText) const;
    // The trimmed text formatted with `args` (%s, %d, %%); the default,
    // formatted, when the text's placeholders do not match; the default
    // unformatted when the text found is empty.
    QString FormatMessage(const QString &key, const QString &defaultText, const QVariantList &args) const;
    // The same in a window's section, not trimmed.
    QString FormatClassText(const QString &className, const QString &key, const QVariantList &args,
                            const QString &defaultText) const;
    // The caption of a window, looked up under "Caption" in its class's section.
    QString GetFormCaption(const QObject *window, const QString &defaultText) const;
    // The element GetText would read (also one holding elements), or a null element.
    QDomElement FindNode(const QString &section, const QString &key) const;
    // Fills `list` with the texts of the key element's children, or, when the
    // key is missing, with the items of the list literal `defaultText`.
    int GetList(const QString &section, const QString &key, QStringList &list, const QString &defaultText) const;

    QString GetDefaultFontName() const;
    // In points.
    int GetDefaultFontSize() const;
    // The names of the colour modes single, double and full colour.
    int GetColorTypeList(QStringList &list) const;
    QString GetColorTypeName(std::int8_t colorType) const;
    // The names of the colours a colour mode offers.
    int GetColorNameList(int colorType, QStringList &list) const;
    // The name of a connection kind (serial port, network, direct network, GPRS).
    QString GetProtocolName(int protocolType) const;
    // The culture code that begins the loaded file's name ("zh-CN", "en").
    QString GetCurrentLanguageCode() const;
    bool IsSimplifiedChineseSystem() const;
    bool IsOtherChineseSystem() const;

    // Selects entry `index` of the language list (0 = automatic), loads its
    // file when it differs from the current one and stores the choice in
    // Languages.ini. An index outside the list selects the automatic entry.
    void SelectLanguage(int index);

    // Whether a language file is loaded (otherwise every lookup gives its default).
    bool IsLoaded() const { return m_loaded; }
    // Language names and file paths; entry 0 is the automatic choice.
    const QStringList &Names() const { return m_names; }
    const QStringList &FileNames() const { return m_fileNames; }
    bool Changed() const { return m_changed; }
    QString FileName() const { return m_fileName; }
    int Index() const { return m_index; }

    // The process-wide handler: the one installed by the main window, or,
    // before that and after it is gone, one without a file, which answers
    // every lookup with its default.
    static const TLanguageHandler &Instance();
    // Installs `handler` (not owned; null removes it). A handler removes
    // itself when it is destroyed.
    static void SetInstance(TLanguageHandler *handler);

private:
    // A handler without a language file.
    TLanguageHandler();

    QString languagesFolder() const;
    void loadLanguageList();
    int storedIndex() const;
    QString cultureOfSystem() const;
    QString fileForCulture(const QString &culture) const;
    QString automaticFile(QString culture) const;
    void loadFile();
    void unload();

    QDomDocument *m_document = nullptr;
    QObject *m_owner = nullptr;
    Environment m_environment;
    QStringList m_names;
    QStringList m_fileNames;
    bool m_changed = false;
    bool m_loaded = false;
    QString m_fileName;
    int m_index = -1;
};
