/*
 * Keeps the list of available language files, loads the chosen one into an XML document and looks
 * up interface texts in it by section and dotted key. Construction with a document builds the
 * list, puts the file that suits the system language into slot 0 and selects the stored index.
 * Text and list lookups go through FindNode, which finds nothing until a file has loaded, so
 * callers then get their defaults. One handler can be installed for the whole process through an
 * atomic pointer; with none installed, Instance returns a handler without a file.
 */
#include "LanguageHandler.h"

#include "IniFile.h"
#include "QvError.h"
#include "SafeFile.h"
#include "SystemLanguage.h"
#include "TextFormat.h"
#include "UiServices.h"
#include "XmlBounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QObject>

#include <atomic>

namespace {

const QString MessagesSection = QStringLiteral("Messages");

// The complete files go nine elements deep and hold some 2,500 nodes. The
// document object takes time growing with the square of the depth and much
// memory per node, so a deeper or larger file, or one with a document type
// declaration, is refused before it is made.
const XmlBounds LanguageFileBounds{32, 100'000};
const int ChineseFontSize = 11;

std::atomic<TLanguageHandler *> installedHandler{nullptr};

// Removes leading and trailing blanks and control characters, but keeps
// ideographic spaces, which Chinese texts use on purpose.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text.at(first).unicode() <= ' ')
        ++first;
    while (end > first && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(first, end - first);
}

bool hasChildElements(const QDomElement &element)
{
    // firstChildElement skips plain text and comments, so an element holding only text counts as
    // having no children.
    return !element.firstChildElement().isNull();
}

QStringList childTexts(const QDomElement &element)
{
    QStringList texts;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        texts.append(child.text());
    return texts;
}

int systemFontPointSize()
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    if (font.pointSize() > 0)
        return font.pointSize();
    // Qt reports no positive point size for a font set in pixels, so the pixels are converted at
    // 96 per inch: 16 px gives 16 * 72 / 96 = 12 points.
    return font.pixelSize() > 0 ? font.pixelSize() * 72 / 96 : ChineseFontSize;
}

} // namespace

// Appends to the list without clearing it and returns its total size, not the number added. Text
// without both braces adds nothing.
int ParseListLiteral(const QString &text, QStringList &list)
{
    if (!text.contains(QLatin1Char('{')) || !text.contains(QLatin1Char('}')))
        return int(list.size());
    // The first and last characters are dropped unseen, so the braces must be the outermost ones.
    // "{'A','B'}" becomes "'A','B'" and then the pieces A and B; a comma inside quotes would split
    // as well.
    const QStringList pieces = text.mid(1, text.size() - 2).split(QLatin1Char(','));
    for (QString piece : pieces) {
        if (piece.startsWith(QLatin1Char('\'')))
            piece.remove(0, 1);
        if (piece.endsWith(QLatin1Char('\'')))
            piece.chop(1);
        // Splitting the empty inside of "{}" still gives one empty piece, which must not become an
        // entry.
        if (!piece.isEmpty())
            list.append(piece);
    }
    return int(list.size());
}

TLanguageHandler::Environment TLanguageHandler::Environment::system()
{
    return {QCoreApplication::applicationDirPath(), SystemLanguage::systemDefaultLanguageId()};
}

TLanguageHandler::TLanguageHandler() : m_environment(Environment::system())
{
}

TLanguageHandler::TLanguageHandler(QDomDocument *document, QObject *owner, const Environment &environment)
    : m_document(document), m_owner(owner), m_environment(environment)
{
    // The order matters: the list resets slot 0 to a placeholder, automaticFile searches the
    // entries after it, and storedIndex and SelectLanguage need the finished list.
    loadLanguageList();
    m_fileNames[0] = automaticFile(cultureOfSystem());
    SelectLanguage(storedIndex());
}

TLanguageHandler::~TLanguageHandler()
{
    // Clears the document through its pointer, so the document must outlive the handler.
    unload();
    TLanguageHandler *self = this;
    // Uninstalls this handler only if it is still the installed one; a handler installed later
    // stays. The exchange needs a variable it can overwrite, hence self.
    installedHandler.compare_exchange_strong(self, nullptr);
}

const TLanguageHandler &TLanguageHandler::Instance()
{
    // Built on the first call, whether or not a handler is installed, and kept until the program
    // ends.
    static const TLanguageHandler withoutFile;
    const TLanguageHandler *handler = installedHandler.load();
    return handler ? *handler : withoutFile;
}

void TLanguageHandler::SetInstance(TLanguageHandler *handler)
{
    // Only the pointer is stored, so the caller keeps ownership. Null brings back the handler
    // without a file.
    installedHandler.store(handler);
}

QString TLanguageHandler::languagesFolder() const
{
    return QDir(m_environment.rootFolder).filePath(QStringLiteral("Languages"));
}

void TLanguageHandler::loadLanguageList()
{
    // Both lists run in step. Entry 0 stands for the automatic choice, so files from Languages.ini
    // start at index 1.
    m_names = QStringList{QStringLiteral("0")};
    m_fileNames = QStringList{QStringLiteral("0")};
    const QDir folder(languagesFolder());
    const IniFile ini(folder.filePath(QStringLiteral("Languages.ini")));
    for (const auto &[name, file] : ini.sectionValues(QStringLiteral("Defines"))) {
        const QString path = folder.filePath(file);
        // Entries whose file is missing take no index. With three defined and the second missing,
        // the third gets index 2, so a stored index can shift when files are added or removed.
        if (!file.isEmpty() && QFileInfo(path).isFile()) {
            m_names.append(name);
            m_fileNames.append(path);
        }
    }
}

int TLanguageHandler::storedIndex() const
{
    const IniFile ini(QDir(languagesFolder()).filePath(QStringLiteral("Languages.ini")));
    const int index = ini.readInteger(QStringLiteral("Selected"), QStringLiteral("Index"), 0);
    // An index that no longer fits the list falls back to the automatic choice.
    return index < 0 || index >= m_fileNames.size() ? 0 : index;
}

QString TLanguageHandler::cultureOfSystem() const
{
    const IniFile codes(QDir(languagesFolder()).filePath(QStringLiteral("LanguageCodes.ini")));
    // The numeric language id, written in decimal, is the key; an id not listed counts as zh-CN.
    return codes.readString(QStringLiteral("Codes"), QString::number(m_environment.systemLanguageId),
                            QStringLiteral("zh-CN"));
}

QString TLanguageHandler::fileForCulture(const QString &culture) const
{
    // The dot makes the whole culture name match: "en" finds "en.xml" but not "en-GB.xml".
    const QString prefix = culture + QLatin1Char('.');
    // Slot 0 is skipped because it holds the placeholder or a copy of one of the later paths.
    for (qsizetype i = 1; i < m_fileNames.size(); ++i) {
        if (QFileInfo(m_fileNames.at(i)).fileName().startsWith(prefix, Qt::CaseInsensitive))
            return m_fileNames.at(i);
    }
    return {};
}

// The file of the system's culture; else of its language (Chinese split into
// simplified and traditional); else English; else the first file listed.
QString TLanguageHandler::automaticFile(QString culture) const
{
    QString file = fileForCulture(culture);
    if (!file.isEmpty())
        return file;
    // Chinese is handled before the general cut at the hyphen, which would turn "zh-TW" into plain
    // "zh". Other cultures lose their region, so "de-AT" is tried as "de".
    if (culture.contains(QStringLiteral("zh-"), Qt::CaseInsensitive))
        culture = IsSimplifiedChineseSystem() ? QStringLiteral("zh-CN") : QStringLiteral("zh-Hant");
    else if (culture.contains(QLatin1Char('-')))
        culture = culture.left(culture.indexOf(QLatin1Char('-')));
    file = fileForCulture(culture);
    if (file.isEmpty())
        file = fileForCulture(QStringLiteral("en"));
    if (file.isEmpty() && m_fileNames.size() > 1)
        file = m_fileNames.at(1);
    // Still empty when no files are listed; SelectLanguage then loads nothing and lookups give the
    // defaults.
    return file;
}

void TLanguageHandler::SelectLanguage(int index)
{
    m_changed = false;
    if (index < 0 || index >= m_fileNames.size())
        index = 0;
    // Choosing the current index again neither reloads the file nor writes the setting, and
    // m_changed stays false.
    if (index == m_index)
        return;
    // Paths are compared, not indexes: slot 0 and a listed entry can name the same file, and
    // switching between them needs no reload. The test for a negative m_index comes first because
    // it cannot be used as an index.
    const bool loadingNeeded = m_index < 0 || m_fileNames.at(index) != m_fileNames.at(m_index);
    if (loadingNeeded) {
        // The old texts go first, so a missing or faulty new file leaves the defaults in use and
        // not the previous language.
        unload();
        m_fileName = m_fileNames.at(index);
        if (QFileInfo(m_fileName).isFile())
            loadFile();
    }
    m_index = index;
    // Set when another file was chosen, even if it could not be loaded, because the texts on
    // screen are out of date either way.
    m_changed = loadingNeeded;
    IniFile ini(QDir(languagesFolder()).filePath(QStringLiteral("Languages.ini")));
    ini.writeString(QStringLiteral("Selected"), QStringLiteral("Index"), QString::number(index));
    ini.save(); // a read-only installation keeps its stored choice; nothing else depends on it
}

void TLanguageHandler::loadFile()
{
    QString message;
    int line = 0;
    int column = 0;
    try {
        const QByteArray content = SafeFile::read(m_fileName, MaxFileSize);
        // Must come before setContent, which would otherwise build the whole document first. A
        // refusal arrives as a QvError and is reported like a read error.
        LanguageFileBounds.check(content);
        if (m_document->setContent(content, &message, &line, &column)) {
            m_loaded = true;
            return;
        }
        message = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
    } catch (const QvError &error) {
        message = error.message();
    }
    // Drops whatever a failed parse left in the document and marks it unloaded before the message
    // is shown.
    unload();
    UiServices::instance().showMessage(m_owner, UiServices::Icon::Warning, message,
                                       QFileInfo(m_fileName).fileName());
}

void TLanguageHandler::unload()
{
    if (m_document)
        m_document->clear();
    m_loaded = false;
}

QDomElement TLanguageHandler::FindNode(const QString &section, const QString &key) const
{
    if (!m_loaded || section.isEmpty() || key.isEmpty())
        return {};
    QDomElement element = m_document->documentElement().firstChildElement(section);
    // Each part goes one level down: "Comm.ColorList" in section "Messages" walks from the root to
    // Messages, Comm and ColorList. Where siblings share a name, the first is taken. An empty
    // part, as in "a..b", finds nothing.
    for (const QString &part : key.split(QLatin1Char('.'))) {
        if (element.isNull() || part.isEmpty())
            return {};
        element = element.firstChildElement(part);
    }
    return element;
}

QString TLanguageHandler::GetText(const QString &section, const QString &key, const QString &defaultText) const
{
    const QDomElement element = FindNode(section, key);
    // A key ending on a list or a group is a fault of the language file; its
    // joined child texts would be nonsense on screen.
    if (element.isNull() || hasChildElements(element))
        return defaultText;
    // An element that exists but is empty gives an empty string, not the default.
    return element.text();
}

QString TLanguageHandler::GetMessage(const QString &key, const QString &defaultText) const
{
    // The default is trimmed as well when it is the text returned.
    return trimBlanks(GetText(MessagesSection, key, defaultText));
}

QString TLanguageHandler::GetClassText(const QString &className, const QString &key, const QString &defaultText) const
{
    return trimBlanks(GetText(className, key, defaultText));
}

QString TLanguageHandler::FormatMessage(const QString &key, const QString &defaultText, const QVariantList &args) const
{
    const QString text = GetMessage(key, defaultText);
    // An entry that is empty in the file gives the default as it stands, without the arguments put
    // in.
    return text.isEmpty() ? defaultText : TextFormat::format(text, defaultText, args);
}

QString TLanguageHandler::FormatClassText(const QString &className, const QString &key, const QVariantList &args,
                                          const QString &defaultText) const
{
    // Uses GetText and not GetClassText, so leading and trailing blanks of the text are kept.
    const QString text = GetText(className, key, defaultText);
    return text.isEmpty() ? defaultText : TextFormat::format(text, defaultText, args);
}

QString TLanguageHandler::GetFormCaption(const QObject *window, const QString &defaultText) const
{
    // The section is the class name from the window's meta-object, so renaming a window class also
    // means renaming its section in the language files. The window must not be null.
    return GetText(QString::fromLatin1(window->metaObject()->className()), QStringLiteral("Caption"), defaultText);
}

int TLanguageHandler::GetList(const QString &section, const QString &key, QStringList &list,
                              const QString &defaultText) const
{
    list.clear();
    const QDomElement element = FindNode(section, key);
    // The default list is used only when the element is missing; one without children gives an
    // empty list.
    if (element.isNull())
        return ParseListLiteral(defaultText, list);
    list = childTexts(element);
    return int(list.size());
}

QString TLanguageHandler::GetDefaultFontName() const
{
    const QString name = GetText(MessagesSection, QStringLiteral("Comm.DefaultFontName"), QString());
    // A font named in the language file comes before the choice by system language.
    if (!name.isEmpty())
        return name;
    if (IsSimplifiedChineseSystem() || IsOtherChineseSystem())
        return QStringLiteral("宋体");
    return QFontDatabase::systemFont(QFontDatabase::TitleFont).family();
}

int TLanguageHandler::GetDefaultFontSize() const
{
    const QString size = GetText(MessagesSection, QStringLiteral("Comm.DefaultFontSize"), QString());
    if (!size.isEmpty()) {
        bool ok = false;
        const int value = size.toInt(&ok);
        // A size that is present but not a number gives the fixed size, without asking the system
        // font.
        return ok ? value : ChineseFontSize;
    }
    if (IsSimplifiedChineseSystem() || IsOtherChineseSystem())
        return ChineseFontSize;
    return systemFontPointSize();
}

int TLanguageHandler::GetColorTypeList(QStringList &list) const
{
    // The position in the list is the colour type, so translations must keep the order of the
    // default.
    return GetList(MessagesSection, QStringLiteral("Comm.ColorList"), list,
                   QStringLiteral("{'单基色','双基色','全彩色'}"));
}

QString TLanguageHandler::GetColorTypeName(std::int8_t colorType) const
{
    QStringList names;
    GetColorTypeList(names);
    // The upper bound is the list as loaded, so a translation with too few entries gives a null
    // string for the missing types.
    return colorType >= 0 && colorType < names.size() ? names.at(colorType) : QString();
}

int TLanguageHandler::GetColorNameList(int colorType, QStringList &list) const
{
    // Needed for the default case, which would otherwise return 0 while leaving the caller's old
    // entries in place.
    list.clear();
    switch (colorType) {
    case 0:
        return GetList(MessagesSection, QStringLiteral("Comm.SingleColorList"), list, QStringLiteral("{'红'}"));
    case 1:
        return GetList(MessagesSection, QStringLiteral("Comm.DoubleColorList"), list,
                       QStringLiteral("{'红','黄','绿'}"));
    case 2:
        return GetList(MessagesSection, QStringLiteral("Comm.SevenColorList"), list,
                       QStringLiteral("{'红','黄','绿'}"));
    default:
        return 0;
    }
}

QString TLanguageHandler::GetProtocolName(int protocolType) const
{
    switch (protocolType) {
    case 0: return GetMessage(QStringLiteral("Comm.ProtocolSerialPort"), QStringLiteral("串口"));
    case 1: return GetMessage(QStringLiteral("Comm.ProtocolNet"), QStringLiteral("网口"));
    case 2: return GetMessage(QStringLiteral("Comm.ProtocolDirectNet"), QStringLiteral("网口直连"));
    case 3: return GetMessage(QStringLiteral("Comm.ProtocolGprs"), QStringLiteral("GPRS"));
    default: return GetMessage(QStringLiteral("Comm.ProtocolUnknown"), QStringLiteral("未知"));
    }
}

QString TLanguageHandler::GetCurrentLanguageCode() const
{
    if (m_index < 0 || m_index >= m_fileNames.size())
        return {};
    const QString name = QFileInfo(m_fileNames.at(m_index)).fileName();
    // "zh-CN.xml" gives "zh-CN". A name without a dot is returned whole, since left with -1 keeps
    // everything. For index 0 this is the code of the file chosen automatically.
    return name.left(name.indexOf(QLatin1Char('.')));
}

bool TLanguageHandler::IsSimplifiedChineseSystem() const
{
    const int id = m_environment.systemLanguageId;
    return id == 4 || id == 2052;
}

bool TLanguageHandler::IsOtherChineseSystem() const
{
    // These ids share the Chinese font defaults with simplified systems, but automaticFile tries
    // zh-Hant for them when their own zh- culture has no file.
    switch (m_environment.systemLanguageId) {
    case 1028:
    case 3076:
    case 4100:
    case 5124:
    case 31748:
        return true;
    default:
        return false;
    }
}
