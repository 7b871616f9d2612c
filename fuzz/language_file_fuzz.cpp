// Fuzz target of the language files: the first byte picks the file the rest
// becomes (the language XML, Languages.ini or LanguageCodes.ini) beside sound
// ones. Any bytes must load without a crash, a hang or a sanitizer report;
// without a loaded file every look-up gives its default (formatted where it
// is formatted); an INI file the program writes back reads the same.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the core suite.

#include "IniFile.h"
#include "LanguageHandler.h"
#include "SafeFile.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "language files: %s\n", what);
        std::abort();
    }
}

const QByteArray SoundList = "[Defines]\r\nEnglish=en.xml\r\n中文=zh-CN.xml\r\n[Selected]\r\nIndex=1\r\n";
const QByteArray SoundCodes = "[Codes]\r\n1033=en-US\r\n2052=zh-CN\r\n";
const QByteArray SoundLanguage = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language>
  <Messages><Comm><Found>Found %s of %d</Found></Comm></Messages>
  <TMainForm><Caption>Editor</Caption><Messages><Text> %s! </Text></Messages></TMainForm>
</Language>
)";

QString languagesFolder()
{
    static QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Languages"));
    return QDir(root.path()).filePath(QStringLiteral("Languages"));
}

void exercise(const TLanguageHandler &handler)
{
    const QString formatDefault = QStringLiteral("%s=%d");
    const QString formatted =
        handler.FormatMessage(QStringLiteral("Comm.Found"), formatDefault, {QStringLiteral("a"), 5});
    handler.FormatClassText(QStringLiteral("TMainForm"), QStringLiteral("Messages.Text"), {QStringLiteral("b")},
                            QStringLiteral("%s"));
    QStringList list;
    handler.GetList(QStringLiteral("Messages"), QStringLiteral("Comm.List"), list, QStringLiteral("\"x\",\"y\""));
    handler.GetColorTypeList(list);
    for (int type = -1; type <= 3; ++type) {
        handler.GetColorTypeName(std::int8_t(type));
        handler.GetColorNameList(type, list);
        handler.GetProtocolName(type);
    }
    handler.GetDefaultFontName();
    handler.GetDefaultFontSize();
    handler.GetCurrentLanguageCode();
    if (!handler.IsLoaded()) {
        require(formatted == QStringLiteral("a=5"), "a default was not formatted without a language file");
        require(handler.GetMessage(QStringLiteral("Comm.Found"), QStringLiteral(" d ")) == QStringLiteral("d"),
                "a default was not trimmed without a language file");
    }
}

// An INI file the program writes keeps what it read.
void checkIniRoundTrip(const QString &fileName)
{
    IniFile ini(fileName);
    ini.writeString(QStringLiteral("Selected"), QStringLiteral("Index"), QStringLiteral("2"));
    const QList<std::pair<QString, QString>> before = ini.sectionValues(QStringLiteral("Defines"));
    require(ini.save(), "an INI file cannot be written");
    const IniFile again(fileName);
    require(again.sectionValues(QStringLiteral("Defines")) == before, "an INI file reads back differently");
    require(again.readString(QStringLiteral("Selected"), QStringLiteral("Index")) == QStringLiteral("2"),
            "a written value reads back differently");
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzLanguageFile(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QDir folder(languagesFolder());
    const char *names[] = {"en.xml", "Languages.ini", "LanguageCodes.ini"};
    const QString fuzzed = folder.filePath(QString::fromLatin1(names[data[0] % 3]));
    SafeFile::write(folder.filePath(QStringLiteral("en.xml")), SoundLanguage);
    SafeFile::write(folder.filePath(QStringLiteral("zh-CN.xml")), SoundLanguage);
    SafeFile::write(folder.filePath(QStringLiteral("Languages.ini")), SoundList);
    SafeFile::write(folder.filePath(QStringLiteral("LanguageCodes.ini")), SoundCodes);
    SafeFile::write(fuzzed, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));

    QDomDocument document;
    TLanguageHandler handler(&document, nullptr, {QFileInfo(folder.path()).path(), 1033});
    exercise(handler);
    for (int index = 0; index < handler.FileNames().size(); ++index) {
        handler.SelectLanguage(index);
        exercise(handler);
    }
    if (fuzzed.endsWith(QLatin1String(".ini")))
        checkIniRoundTrip(fuzzed);
    return 0;
}

#ifdef QV_FUZZ_ENTRY
#include "FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzLanguageFile(data, size);
}
#endif
