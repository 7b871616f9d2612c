/*
 * Runs TLanguageHandler on temporary program folders to test how it picks a language file, reads
 * texts from it and falls back to defaults. The list in Languages.ini, the stored index and the
 * system's language id decide the file; it is checked for size and structure, parsed into a
 * QDomDocument, and then asked for texts by section and dotted key. Handlers load in their
 * constructor, so files and a recording UiServices have to be in place before one is made. The
 * rest covers list literals, the installed instance, locale mapping and the shipped language
 * files.
 */
#include "LanguageHandler.h"

#include "HostileXml.h"
#include "SystemLanguage.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>


using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Holds a case for each fallback: an empty element and a missing one differ, SevenColorList has no
// children, BadFormat wants two numbers, the font size is no number, and TDlgTest has two Messages
// elements of which the second must stay out of reach.
const QByteArray LookupXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language>
  <Messages>
    <Comm>
      <Found>  Found text  </Found>
      <Empty></Empty>
      <Group><Inner>x</Inner><Other>y</Other></Group>
      <ColorList><A>Single</A><B>Double</B><C>Full</C></ColorList>
      <SevenColorList/>
      <RemainTimePrompt>About %d s left</RemainTimePrompt>
      <EmptyFormat> </EmptyFormat>
      <BadFormat>%d of %d left</BadFormat>
      <ProtocolNet>Network</ProtocolNet>
      <DefaultFontName>Liberation Sans</DefaultFontName>
      <DefaultFontSize>abc</DefaultFontSize>
    </Comm>
  </Messages>
  <TDlgTest>
    <Caption> Test dialog </Caption>
    <Messages><LabelTestResult><Fail><Caption> failed </Caption></Fail></LabelTestResult></Messages>
    <Messages><Second>not reached: the first match counts</Second></Messages>
    <Format> %s of %d </Format>
  </TDlgTest>
</Language>
)";

// A program folder with a Languages folder holding the given XML files.
class LanguageFolder
{
public:
    LanguageFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("Languages"));
        writeFile(path("LanguageCodes.ini"), "[Codes]\r\n2052=zh-CN\r\n1028=zh-TW\r\n1033=en-US\r\n1036=fr-FR\r\n");
    }

    QString path(const char *name) const { return QDir(dir.path()).filePath(QStringLiteral("Languages/") + name); }
    void addXml(const char *name, const QByteArray &xml = LookupXml) { writeFile(path(name), xml); }
    void writeList(const QByteArray &ini) { writeFile(path("Languages.ini"), ini); }

    // The handler gets a pointer to this folder's document, so the folder must outlive it.
    // Handlers made from the same folder share that document, which is why the test of the shipped
    // files uses two.
    std::unique_ptr<TLanguageHandler> handler(int systemLanguageId = 2052)
    {
        return std::make_unique<TLanguageHandler>(&document, nullptr,
                                                  TLanguageHandler::Environment{dir.path(), systemLanguageId});
    }

    QTemporaryDir dir;
    QDomDocument document;
};

class LoadedLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.addXml("test.xml");
        // Entry 0 is the automatic choice, so index 1 is the first line of [Defines] and the
        // system language has no say.
        folder.writeList("[Defines]\r\nTest=test.xml\r\n[Selected]\r\nIndex=1\r\n");
        handler = folder.handler();
        ASSERT_TRUE(handler->IsLoaded());
    }

    // Declared before the handler, so the handler is destroyed while its document still exists.
    LanguageFolder folder;
    std::unique_ptr<TLanguageHandler> handler;
};

struct LookupCase
{
    const char *name;
    const char *section;
    const char *key;
    QString expected;
};

class Lookup : public LoadedLookup, public ::testing::WithParamInterface<LookupCase>
{
};

// Appears nowhere in LookupXml, so a result equal to it can only be the fallback.
const QString Default = QStringLiteral("默认");

} // namespace

TEST_P(Lookup, GetTextReturnsTheElementsTextOrTheDefault)
{
    const LookupCase &c = GetParam();
    EXPECT_EQ(handler->GetText(QString::fromLatin1(c.section), QString::fromLatin1(c.key), Default), c.expected)
        << c.name;
}

// A default is returned when the path does not end at an element with text. "Comm.Group" ends at
// one that holds elements, and "Comm.Found.Deeper" goes past a text. "Messages.Second" enters the
// first Messages element and does not go back to try the second. An element that is there but
// empty gives an empty text, because the translator's blank counts as an answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    ::testing::Values(LookupCase{"found, not trimmed", "Messages", "Comm.Found", QStringLiteral("  Found text  ")},
                      LookupCase{"empty element gives an empty text", "Messages", "Comm.Empty", QString()},
                      LookupCase{"missing key", "Messages", "Comm.Missing", Default},
                      LookupCase{"missing section", "TNoSuchForm", "Caption", Default},
                      LookupCase{"empty key", "Messages", "", Default},
                      LookupCase{"empty part of a key", "Messages", "Comm..Found", Default},
                      LookupCase{"key past a text element", "Messages", "Comm.Found.Deeper", Default},
                      LookupCase{"element holding elements", "Messages", "Comm.Group", Default},
                      LookupCase{"deeper path", "TDlgTest", "Messages.LabelTestResult.Fail.Caption",
                                 QStringLiteral(" failed ")},
                      LookupCase{"first match by name", "TDlgTest", "Messages.Second", Default}));

TEST_F(LoadedLookup, MessagesAndClassTextsAreTrimmed)
{
    EXPECT_EQ(handler->GetMessage(QStringLiteral("Comm.Found"), Default), QStringLiteral("Found text"));
    EXPECT_EQ(handler->GetClassText(QStringLiteral("TDlgTest"), QStringLiteral("Messages.LabelTestResult.Fail.Caption"),
                                    Default),
              QStringLiteral("failed"));
    // The default is trimmed too. QString::trimmed() would also strip the ideographic space in the
    // check after this one, so the blanks have to be cut in a narrower way.
    EXPECT_EQ(handler->GetMessage(QStringLiteral("Comm.Missing"), QStringLiteral(" 默认 ")), QStringLiteral("默认"));
    // Ideographic spaces are part of Chinese texts, not blanks.
    EXPECT_EQ(handler->GetMessage(QStringLiteral("Comm.Missing"), QStringLiteral("\u3000缩进")),
              QStringLiteral("\u3000缩进"));
}

TEST_F(LoadedLookup, FormattedTextsFallBackToTheDefault)
{
    const QString remain = QStringLiteral("剩余时间：约%d秒");
    EXPECT_EQ(handler->FormatMessage(QStringLiteral("Comm.RemainTimePrompt"), remain, {12}),
              QStringLiteral("About 12 s left"));
    EXPECT_EQ(handler->FormatMessage(QStringLiteral("Comm.Missing"), remain, {12}), QStringLiteral("剩余时间：约12秒"));
    // An empty or blank text gives the default as it stands, with %d still in it; a missing one
    // gives the default with the number filled in.
    EXPECT_EQ(handler->FormatMessage(QStringLiteral("Comm.Empty"), remain, {12}), remain);
    EXPECT_EQ(handler->FormatMessage(QStringLiteral("Comm.EmptyFormat"), remain, {12}), remain);
    // "%d of %d left" needs two values and gets one, so the translation is dropped and the default
    // is formatted with the 12.
    EXPECT_EQ(handler->FormatMessage(QStringLiteral("Comm.BadFormat"), remain, {12}), QStringLiteral("剩余时间：约12秒"));
    // Not trimmed, unlike GetClassText(). Here the values come before the default; in
    // FormatMessage() they come after it.
    EXPECT_EQ(handler->FormatClassText(QStringLiteral("TDlgTest"), QStringLiteral("Format"),
                                       {QStringLiteral("3"), 4}, QStringLiteral("%s/%d")),
              QStringLiteral(" 3 of 4 "));
}

TEST_F(LoadedLookup, ListsComeFromChildElementsOrTheDefaultLiteral)
{
    QStringList list{QStringLiteral("old")};
    EXPECT_EQ(handler->GetList(QStringLiteral("Messages"), QStringLiteral("Comm.ColorList"), list, {}), 3);
    EXPECT_EQ(list, (QStringList{QStringLiteral("Single"), QStringLiteral("Double"), QStringLiteral("Full")}));
    EXPECT_EQ(handler->GetList(QStringLiteral("Messages"), QStringLiteral("Comm.Missing"), list, QStringLiteral("{'a','b'}")),
              2);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(handler->GetList(QStringLiteral("Messages"), QStringLiteral("Comm.Missing"), list, QStringLiteral("{}")), 0);
    EXPECT_EQ(handler->GetList(QStringLiteral("Messages"), QStringLiteral("Comm.Missing"), list, QStringLiteral("a,b")), 0);
    // An element without children is an empty list, not the default.
    EXPECT_EQ(handler->GetColorNameList(2, list), 0);

    EXPECT_EQ(handler->GetColorTypeName(1), QStringLiteral("Double"));
    EXPECT_EQ(handler->GetColorTypeName(-1), QString());
    EXPECT_EQ(handler->GetColorTypeName(3), QString());
    // The file has no element for this list, so the built-in names are used, while list 2 above
    // was present and empty and stayed empty. An index outside the known lists also clears what
    // the caller passed in.
    EXPECT_EQ(handler->GetColorNameList(1, list), 3);
    EXPECT_EQ(list, (QStringList{QStringLiteral("红"), QStringLiteral("黄"), QStringLiteral("绿")}));
    EXPECT_EQ(handler->GetColorNameList(5, list), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(LoadedLookup, NamesAndFontsFromTheFile)
{
    EXPECT_EQ(handler->GetProtocolName(1), QStringLiteral("Network"));
    EXPECT_EQ(handler->GetProtocolName(0), QStringLiteral("串口"));
    EXPECT_EQ(handler->GetProtocolName(9), QStringLiteral("未知"));
    EXPECT_EQ(handler->GetDefaultFontName(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(handler->GetDefaultFontSize(), 11); // not a number
    // The code is the file name without its suffix, so test.xml gives "test".
    EXPECT_EQ(handler->GetCurrentLanguageCode(), QStringLiteral("test"));
}

TEST(DefaultFont, WithoutALanguageFileFollowsTheSystem)
{
    LanguageFolder folder;
    // The folder has no Languages.ini and no XML file, so nothing loads and the language id alone
    // decides the font. For 1033 the result depends on the machine, hence the loose checks.
    const auto chinese = folder.handler(2052);
    ASSERT_FALSE(chinese->IsLoaded());
    EXPECT_EQ(chinese->GetDefaultFontName(), QStringLiteral("宋体"));
    EXPECT_EQ(chinese->GetDefaultFontSize(), 11);
    EXPECT_EQ(folder.handler(1028)->GetDefaultFontName(), QStringLiteral("宋体"));
    // Elsewhere the system's caption font, its size in points.
    const auto english = folder.handler(1033);
    EXPECT_FALSE(english->GetDefaultFontName().isEmpty());
    EXPECT_GT(english->GetDefaultFontSize(), 0);
}

struct LiteralCase
{
    const char *name;
    QString text;
    QStringList items;
};

// The braces are required and the quotes are not. Empty pieces are dropped, quoted or not, so
// "{'a',,''}" leaves one item, and the returned number is the length of the resulting list.
TEST(ParseListLiteral, SplitsQuotedItems)
{
    const LiteralCase cases[] = {
        {"three", QStringLiteral("{'红','黄','绿'}"), {QStringLiteral("红"), QStringLiteral("黄"), QStringLiteral("绿")}},
        {"empty pieces dropped", QStringLiteral("{'a',,''}"), {QStringLiteral("a")}},
        {"unquoted", QStringLiteral("{a,b}"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"only braces", QStringLiteral("{}"), {}},
        {"no braces", QStringLiteral("'a','b'"), {}},
    };
    for (const LiteralCase &c : cases) {
        QStringList list;
        EXPECT_EQ(ParseListLiteral(c.text, list), c.items.size()) << c.name;
        EXPECT_EQ(list, c.items) << c.name;
    }
}

struct ChoiceCase
{
    const char *name;
    int systemLanguageId;
    QList<const char *> files;
    QString chosen; // file name, empty for none
};

class AutomaticChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

// The list has no [Selected] section, so the index is 0, and entry 0 of FileNames() holds the file
// that the automatic choice arrived at, or an empty name.
TEST_P(AutomaticChoice, FollowsTheSystemLanguage)
{
    const ChoiceCase &c = GetParam();
    LanguageFolder folder;
    QByteArray defines = "[Defines]\r\n";
    // The order of c.files becomes the order of the list, which decides the case that falls back
    // to the first file.
    for (const char *file : c.files) {
        folder.addXml(file);
        defines += QByteArray(file) + "=" + file + "\r\n";
    }
    folder.writeList(defines);
    const auto handler = folder.handler(c.systemLanguageId);
    EXPECT_EQ(handler->Index(), 0) << c.name;
    EXPECT_EQ(QFileInfo(handler->FileNames().at(0)).fileName(), c.chosen) << c.name;
    EXPECT_EQ(handler->IsLoaded(), !c.chosen.isEmpty()) << c.name;
}

// LanguageCodes.ini turns the id into a code and the files are tried from there: 1028 gives zh-TW,
// which has no file, so zh-Hant.xml is taken. Simplified Chinese does not fall back to traditional
// but to English. For 1036 neither fr-FR nor English has a file in the last such case, so the
// first entry, ja.xml, is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutomaticChoice,
    ::testing::Values(
        ChoiceCase{"zh-CN", 2052, {"en.xml", "zh-CN.xml"}, QStringLiteral("zh-CN.xml")},
        ChoiceCase{"zh-TW falls back to zh-Hant", 1028, {"zh-CN.xml", "zh-Hant.xml"}, QStringLiteral("zh-Hant.xml")},
        ChoiceCase{"simplified without its file takes English", 2052, {"zh-Hant.xml", "en.xml"}, QStringLiteral("en.xml")},
        ChoiceCase{"en-US takes en", 1033, {"zh-CN.xml", "en.xml"}, QStringLiteral("en.xml")},
        ChoiceCase{"language without a file takes English", 1036, {"zh-CN.xml", "en.xml"}, QStringLiteral("en.xml")},
        ChoiceCase{"no English takes the first file", 1036, {"ja.xml", "zh-CN.xml"}, QStringLiteral("ja.xml")},
        ChoiceCase{"identifier without a code counts as zh-CN", 9999, {"en.xml", "zh-CN.xml"},
                   QStringLiteral("zh-CN.xml")},
        ChoiceCase{"no files at all", 2052, {}, QString()}));

TEST(LanguageList, DropsMissingFilesAndIgnoresAStoredIndexOutsideTheList)
{
    LanguageFolder folder;
    folder.addXml("zh-CN.xml");
    folder.addXml("en.xml");
    folder.writeList("[Defines]\r\n简体中文=zh-CN.xml\r\nMissing=gone.xml\r\nEnglish=en.xml\r\n[Selected]\r\nIndex=7\r\n");
    const auto handler = folder.handler(1033);
    // The entry for gone.xml leaves no gap: English moves up from position 3 to 2, and a stored
    // index counts in this shortened list.
    EXPECT_EQ(handler->Names(), (QStringList{QStringLiteral("0"), QStringLiteral("简体中文"), QStringLiteral("English")}));
    EXPECT_EQ(handler->FileNames().at(2), folder.path("en.xml"));
    // 7 is past the end and falls back to 0, the automatic choice, which for 1033 finds en.xml.
    EXPECT_EQ(handler->Index(), 0);
    EXPECT_EQ(handler->FileName(), folder.path("en.xml"));
    EXPECT_EQ(handler->GetCurrentLanguageCode(), QStringLiteral("en"));
}

TEST(LanguageList, SelectLanguageStoresTheIndexAndKeepsOtherLines)
{
    LanguageFolder folder;
    folder.addXml("zh-CN.xml");
    folder.addXml("en.xml");
    folder.writeList("; languages\r\n[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\n\r\n[Selected]\r\nIndex=0\r\nKeep=1\r\n");
    const auto handler = folder.handler(2052);
    ASSERT_EQ(handler->FileName(), folder.path("zh-CN.xml"));

    // Writes the index to Languages.ini at once and loads the new file. Changed() speaks of the
    // latest call, so choosing 2 again below makes it false.
    handler->SelectLanguage(2);
    EXPECT_TRUE(handler->Changed());
    EXPECT_EQ(handler->FileName(), folder.path("en.xml"));
    EXPECT_EQ(handler->GetCurrentLanguageCode(), QStringLiteral("en"));
    EXPECT_EQ(readFile(folder.path("Languages.ini")),
              QStringLiteral("; languages\r\n[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\n\r\n[Selected]\r\nIndex=2\r\nKeep=1\r\n")
                  .toUtf8());

    handler->SelectLanguage(2);
    EXPECT_FALSE(handler->Changed());
}

TEST(LanguageList, SelectingTheSameFileUnderAnotherEntryDoesNotReload)
{
    LanguageFolder folder;
    folder.addXml("zh-CN.xml");
    // Entry 1 and the automatic entry 0 both lead to zh-CN.xml on a Chinese system. What counts
    // for reloading and for Changed() is the file, not the index, though the index itself still
    // moves to 0.
    folder.writeList("[Defines]\r\n简体中文=zh-CN.xml\r\n[Selected]\r\nIndex=1\r\n");
    const auto handler = folder.handler(2052);
    ASSERT_TRUE(handler->IsLoaded());
    // Were the file read again, the broken file would unload the language.
    folder.addXml("zh-CN.xml", "<broken");
    handler->SelectLanguage(0);
    EXPECT_FALSE(handler->Changed());
    EXPECT_EQ(handler->Index(), 0);
    EXPECT_TRUE(handler->IsLoaded());
    EXPECT_EQ(handler->GetMessage(QStringLiteral("Comm.Found"), Default), QStringLiteral("Found text"));
}

namespace {

// Keeps each message in the list instead of showing it, so a test neither blocks on a dialog nor
// loses the text. Questions are answered with No and the choosers return nothing.
class RecordingUiServices : public UiServices
{
public:
    void showMessage(QObject *, Icon icon, const QString &text, const QString &caption) override
    {
        messages.append({icon, text, caption});
    }
    Answer askYesNo(QObject *, const QString &, const QString &, bool) override { return No; }
    QString getOpenFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QStringList getOpenFileNames(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QColor getColor(QObject *, const QColor &) override { return {}; }

    struct Message
    {
        Icon icon;
        QString text;
        QString caption;
    };
    QList<Message> messages;
};

} // namespace

TEST(LanguageList, AFileThatCannotBeParsedWarnsAndLeavesTheDefaults)
{
    LanguageFolder folder;
    folder.addXml("zh-CN.xml", "<Language><Messages>");
    folder.writeList("[Defines]\r\n简体中文=zh-CN.xml\r\n");
    auto services = std::make_shared<RecordingUiServices>();
    const auto previous = UiServices::install(services);
    const auto handler = folder.handler(2052);
    // Put back before the checks, because a failed ASSERT leaves the test at once and would keep
    // the recorder installed for later tests. The shared pointer keeps the messages readable.
    UiServices::install(previous);

    EXPECT_FALSE(handler->IsLoaded());
    EXPECT_EQ(handler->GetMessage(QStringLiteral("Comm.Found"), Default), Default);
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages.at(0).icon, UiServices::Icon::Warning);
    EXPECT_EQ(services->messages.at(0).caption, QStringLiteral("zh-CN.xml"));
    EXPECT_FALSE(services->messages.at(0).text.isEmpty());
}

TEST(LanguageList, FifosAndOversizedFilesAreNotRead)
{
    LanguageFolder folder;
    folder.addXml("zh-CN.xml");
    // Reading a FIFO without a writer would wait forever, so the list must be turned down by its
    // file type.
    ASSERT_TRUE(TestSupport::makeFifo(folder.path("Languages.ini")));
    EXPECT_FALSE(folder.handler(2052)->IsLoaded()) << "a list that cannot be read names no file";

    // Spaces after the root element are still well-formed XML: only the size refuses it.
    QFile::remove(folder.path("Languages.ini"));
    folder.writeList("[Defines]\r\n简体中文=zh-CN.xml\r\n");
    QFile padded(folder.path("zh-CN.xml"));
    ASSERT_TRUE(padded.open(QIODevice::Append));
    // Fills the file up to exactly one byte over the limit; closing it writes out the buffer
    // before the handler looks at the size.
    padded.write(QByteArray(TLanguageHandler::MaxFileSize - padded.size() + 1, ' '));
    padded.close();
    auto services = std::make_shared<RecordingUiServices>();
    const auto previous = UiServices::install(services);
    const auto handler = folder.handler(2052);
    UiServices::install(previous);
    EXPECT_FALSE(handler->IsLoaded());
    ASSERT_EQ(services->messages.size(), 1);
    EXPECT_EQ(services->messages.at(0).text, folder.path("zh-CN.xml") + QStringLiteral(": larger than 16 MB"));
}

namespace {

// The warnings shown while a handler is made on `folder`.
QList<RecordingUiServices::Message> warningsOfLoading(LanguageFolder &folder, std::unique_ptr<TLanguageHandler> &handler)
{
    auto services = std::make_shared<RecordingUiServices>();
    const auto previous = UiServices::install(services);
    // The recorder surrounds just this line, since the constructor is what loads and warns. The
    // handler goes back through the parameter and uses the document in `folder`, which the caller
    // must keep.
    handler = folder.handler(2052);
    UiServices::install(previous);
    return services->messages;
}

struct BoundCase
{
    const char *name;
    QByteArray xml;
    const char *bound;
};

class LanguageFileBound : public ::testing::TestWithParam<BoundCase>
{
};

class LanguageHostileDocument : public ::testing::TestWithParam<HostileXml::Document>
{
};

} // namespace

// Language files are read at every start: one that would keep the document
// object busy for seconds or take gigabytes is refused before it is made,
// with the bound it breaks, and every text keeps its default.
TEST_P(LanguageFileBound, IsRefusedNamingTheBound)
{
    LanguageFolder folder;
    folder.addXml("zh-CN.xml", GetParam().xml);
    folder.writeList("[Defines]\r\n简体中文=zh-CN.xml\r\n");
    std::unique_ptr<TLanguageHandler> handler;
    const auto warnings = warningsOfLoading(folder, handler);

    EXPECT_FALSE(handler->IsLoaded());
    EXPECT_EQ(handler->GetMessage(QStringLiteral("Comm.Found"), Default), Default);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).text.contains(QString::fromUtf8(GetParam().bound))) << warnings.at(0).text.toStdString();
}

// The 100,000 empty elements and the root make 100,001 nodes, one over the limit. The nested case
// has as many, but passes 32 levels long before that, so the depth is what the warning has to
// name.
INSTANTIATE_TEST_SUITE_P(
    LanguageList, LanguageFileBound,
    ::testing::Values(
        BoundCase{"nested_100000_deep",
                  "<Language>" + QByteArray("<a>").repeated(100'000) + QByteArray("</a>").repeated(100'000) + "</Language>",
                  "XML文档嵌套太深：最多32层。"},
        BoundCase{"one_node_too_many",
                  "<Language>" + QByteArray("<a/>").repeated(100'000) + "</Language>",
                  "XML文档的节点太多：最多100000个。"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(LanguageHostileDocument, IsRefusedSayingWhy)
{
    LanguageFolder folder;
    // The text refers to an entity `use` that it does not declare; each case's make() builds its
    // document from this text, and `refusal` is the part of the warning to expect.
    folder.addXml("zh-CN.xml", GetParam().make("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<Language><Messages><Comm><Found>&use;</Found>"
                                               "</Comm></Messages></Language>"));
    folder.writeList("[Defines]\r\n简体中文=zh-CN.xml\r\n");
    std::unique_ptr<TLanguageHandler> handler;
    const auto warnings = warningsOfLoading(folder, handler);

    EXPECT_FALSE(handler->IsLoaded());
    EXPECT_EQ(handler->GetMessage(QStringLiteral("Comm.Found"), Default), Default);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).text.contains(GetParam().refusal)) << warnings.at(0).text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(LanguageList, LanguageHostileDocument, ::testing::ValuesIn(HostileXml::documents()),
                         HostileXml::CaseName());

TEST(LanguageInstance, AnswersDefaultsUntilAHandlerIsInstalled)
{
    const QString key = QStringLiteral("Comm.Found");
    EXPECT_EQ(TLanguageHandler::Instance().GetMessage(key, Default), Default);
    {
        LanguageFolder folder;
        folder.addXml("zh-CN.xml");
        folder.writeList("[Defines]\r\n简体中文=zh-CN.xml\r\n");
        const auto handler = folder.handler(2052);
        TLanguageHandler::SetInstance(handler.get());
        EXPECT_EQ(TLanguageHandler::Instance().GetMessage(key, Default), QStringLiteral("Found text"));
    }
    // The handler was destroyed at the end of the block without being uninstalled by hand.
    // Instance() must then answer with defaults again and not through a pointer to the dead
    // object.
    EXPECT_EQ(TLanguageHandler::Instance().GetMessage(key, Default), Default);
}

TEST(SystemLanguage, MapsLocalesToWindowsLanguageIdentifiers)
{
    // French in Canada maps to 1036, the same as in France, while the three Chinese locales keep
    // separate ids. Swahili has no entry and, like the C locale, counts as United States English.
    const std::pair<const char *, int> cases[] = {
        {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"en_US", 1033}, {"en_GB", 2057},
        {"fr_FR", 1036}, {"fr_CA", 1036}, {"sw_KE", SystemLanguage::EnglishUnitedStates},
    };
    for (const auto &[name, id] : cases)
        EXPECT_EQ(SystemLanguage::languageIdOf(QLocale(QString::fromLatin1(name))), id) << name;
    EXPECT_EQ(SystemLanguage::languageIdOf(QLocale::c()), SystemLanguage::EnglishUnitedStates);
}

// The files that ship beside the program: both languages hold the same keys
// in section "Messages", and the English file is complete.
TEST(ShippedLanguages, EnglishAndChineseHoldEveryMessageKey)
{
    QTemporaryDir root;
    ASSERT_TRUE(TestSupport::copyShippedLanguages(root.path()));

    // Both languages are loaded at the same time, so each handler needs a document of its own. The
    // codes are checked first: had both ids led to one file, comparing keys would prove nothing.
    QDomDocument zhDocument;
    QDomDocument enDocument;
    const TLanguageHandler zh(&zhDocument, nullptr, {root.path(), 2052});
    const TLanguageHandler en(&enDocument, nullptr, {root.path(), 1033});
    ASSERT_EQ(zh.GetCurrentLanguageCode(), QStringLiteral("zh-CN"));
    ASSERT_EQ(en.GetCurrentLanguageCode(), QStringLiteral("en"));
    ASSERT_TRUE(zh.IsLoaded() && en.IsLoaded());

    // The Chinese texts stand in the code as defaults, so the English file
    // must hold every key the Chinese one has (and more); an exact count would
    // only break whenever a message is added.
    const QDomElement comm = zh.FindNode(QStringLiteral("Messages"), QStringLiteral("Comm"));
    int keys = 0;
    // Walks the direct children of Comm in the Chinese file and looks each one up in the English
    // file; keys that English has in addition go unnoticed.
    for (QDomElement e = comm.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++keys) {
        const QString key = QStringLiteral("Comm.") + e.tagName();
        EXPECT_FALSE(en.FindNode(QStringLiteral("Messages"), key).isNull()) << key.toStdString();
    }
    // Without this an empty Comm element would pass, as the loop would have nothing to check.
    EXPECT_GT(keys, 0);
    EXPECT_EQ(zh.GetMessage(QStringLiteral("Comm.InitFail"), {}), QStringLiteral("初始化失败！"));
    EXPECT_EQ(en.FormatMessage(QStringLiteral("Comm.RemainTimePrompt"), QStringLiteral("剩余时间：约%d秒"), {5}),
              QStringLiteral("Time left: about 5 s"));
    QStringList colours;
    EXPECT_EQ(en.GetColorTypeList(colours), 3);
    EXPECT_EQ(zh.GetDefaultFontName(), QStringLiteral("宋体"));
}
