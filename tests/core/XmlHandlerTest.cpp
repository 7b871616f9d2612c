/*
 * Checks the helpers that read, change, save and load small XML settings documents. The first
 * tests work on documents parsed in memory; the later ones write files into a temporary folder and
 * look at what is left on disk. A file that cannot be parsed, or that breaks the limits, counts as
 * damaged: loadFile returns false, and setAsideIfDamaged or openForUpdate keeps its bytes under
 * the same name with ".bad" added. The tests compare those bytes, so a damaged file must be
 * neither changed nor lost.
 */
#include "uXmlHandler.h"

#include "HostileXml.h"
#include "QvError.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Fills the caller's document and returns its root. The element is a handle into that document, so
// changes made through it show up when the document is printed or saved.
QDomElement parse(QDomDocument &document, const char *xml)
{
    EXPECT_TRUE(document.setContent(QByteArray(xml)));
    return document.documentElement();
}

const char *const Values = "<Root>"
                           "<Number>12</Number><Negative>-3</Negative><Padded> 7 </Padded>"
                           "<Word>abc</Word><Mixed>12abc</Mixed><Empty/><Huge>99999999999</Huge>"
                           "<Yes>TRUE</Yes><Lower>true</Lower><One>1</One>"
                           "<Twice>first</Twice><Twice>second</Twice>"
                           "</Root>";

} // namespace

TEST(XmlHandler, ReadsIntegersAndFallsBackToTheDefault)
{
    struct Case
    {
        const char *name;
        std::int32_t expected;
    };
    // "Huge" is beyond the 32-bit range and "Mixed" only starts with digits: both count as
    // unreadable and are not clamped or read in part. Blanks around a number are allowed.
    const Case cases[] = {{"Number", 12}, {"Negative", -3}, {"Padded", 7}, {"Word", 0},   {"Mixed", 0},
                          {"Empty", 0},   {"Huge", 0},      {"Missing", 0}};
    QDomDocument document;
    const QDomElement root = parse(document, Values);
    for (const Case &c : cases) {
        EXPECT_EQ(TXmlHandler::GetChildInt(root, QString::fromLatin1(c.name)), c.expected) << c.name;
        // No element in Values holds a real 0, so an expected 0 marks an unreadable or absent
        // number, for which GetChildIntDef must give the -1 passed in. A row for a genuine 0 would
        // break this shortcut.
        const std::int32_t fallback = c.expected == 0 ? -1 : c.expected;
        EXPECT_EQ(TXmlHandler::GetChildIntDef(root, QString::fromLatin1(c.name), -1), fallback) << c.name;
    }
}

TEST(XmlHandler, ReadsTextsAndFlags)
{
    QDomDocument document;
    const QDomElement root = parse(document, Values);
    EXPECT_EQ(TXmlHandler::GetChildText(root, QStringLiteral("Twice")), QStringLiteral("first"));
    EXPECT_EQ(TXmlHandler::GetChildText(root, QStringLiteral("Missing")), QString());
    EXPECT_EQ(TXmlHandler::GetChildText(root.firstChildElement(QStringLiteral("Empty")), QStringLiteral("X")),
              QString());
    EXPECT_TRUE(TXmlHandler::GetChildBool(root, QStringLiteral("Yes")));
    EXPECT_TRUE(TXmlHandler::GetChildBool(root, QStringLiteral("Lower")));
    // Only the word "true", in either case, counts as set; "1" does not.
    EXPECT_FALSE(TXmlHandler::GetChildBool(root, QStringLiteral("One")));
    EXPECT_FALSE(TXmlHandler::GetChildBool(root, QStringLiteral("Missing")));
    EXPECT_EQ(TXmlHandler::BoolToStr(true), QStringLiteral("true"));
    EXPECT_EQ(TXmlHandler::BoolToStr(false), QStringLiteral("false"));
}

TEST(XmlHandler, SetChildTextReplacesTheFirstChildOrAppendsOne)
{
    QDomDocument document;
    // The first <A> mixes text with a child element, to show that its whole content is replaced
    // and not just its text. The second <A> must stay as it is, and the absent N and F go to the
    // end of the root in the order of the calls.
    QDomElement root = parse(document, "<Root><A>old<B>inner</B></A><A>second</A></Root>");
    TXmlHandler::SetChildText(root, QStringLiteral("A"), QStringLiteral("new"));
    TXmlHandler::SetChildInt(root, QStringLiteral("N"), -5);
    TXmlHandler::SetChildBool(root, QStringLiteral("F"), true);
    // An indent of -1 prints without line breaks, so the result can be compared as one line.
    EXPECT_EQ(document.toString(-1),
              QStringLiteral("<Root><A>new</A><A>second</A><N>-5</N><F>true</F></Root>"));
}

TEST(XmlHandler, SavesIndentedUtf8WithADeclaration)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("s.xml"));
    QDomDocument document;
    // The source declares another encoding: the saved file must carry a single declaration naming
    // UTF-8, with the text written in that encoding.
    QDomElement root = parse(document, "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><Item><Name/></Item></Root>");
    QDomElement item = root.firstChildElement();
    TXmlHandler::SetChildText(item, QStringLiteral("Name"), QStringLiteral("未知扫描 1"));
    TXmlHandler::saveFile(document, path);
    EXPECT_EQ(readFile(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<Root>\n"
                                         "  <Item>\n"
                                         "    <Name>")
                                  + QStringLiteral("未知扫描 1").toUtf8()
                                  + "</Name>\n"
                                    "  </Item>\n"
                                    "</Root>\n");
    // Nothing but the target may remain in the folder, so any helper file used while saving has to
    // be gone by now.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.xml")});
}

TEST(XmlHandler, SaveRaisesWhenTheFolderIsMissing)
{
    QTemporaryDir dir;
    QDomDocument document;
    parse(document, "<Root/>");
    // The folder "no" does not exist, and saving must report this instead of creating it.
    EXPECT_THROW(TXmlHandler::saveFile(document, QDir(dir.path()).filePath(QStringLiteral("no/such.xml"))), QvError);
}

TEST(XmlHandler, OpenForUpdateStartsANewDocumentAndKeepsADamagedFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("c.xml"));

    // No file exists yet, so the root name passed in is used for a new, empty document.
    EXPECT_EQ(TXmlHandler::openForUpdate(path, QStringLiteral("Top")).toString(-1), QStringLiteral("<Top/>"));

    writeFile(path, "<Other><Kept>1</Kept></Other>");
    // A sound file keeps its own root. The name "Top" neither renames it nor causes it to be
    // refused.
    EXPECT_EQ(TXmlHandler::openForUpdate(path, QStringLiteral("Top")).toString(-1),
              QStringLiteral("<Other><Kept>1</Kept></Other>"));

    const QByteArray halfWritten = "<Other><Kept>1</Ke";
    writeFile(path, halfWritten);
    QDomDocument document;
    EXPECT_FALSE(TXmlHandler::loadFile(path, document));
    EXPECT_EQ(TXmlHandler::openForUpdate(path, QStringLiteral("Top")).toString(-1), QStringLiteral("<Top/>"));
    // The new <Top/> would replace the old content at the next save, so the damaged bytes must
    // already be kept under the other name.
    EXPECT_EQ(readFile(path + QStringLiteral(".bad")), halfWritten);
}

namespace {

// All elements share one name: nested(2) gives <a><a></a></a>, so depth is also the number of
// nodes.
QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

// A root holding `count` further nodes made of `node`.
QByteArray wide(const QByteArray &node, int count)
{
    return "<r>" + node.repeated(count) + "</r>";
}

} // namespace

// The document object takes time growing with the square of the depth and
// much memory per node: files beyond the limits are damage, refused before it
// is made, and so kept aside like any other damaged file.
TEST(XmlHandler, FilesDeeperOrLargerThanTheLimitsAreDamaged)
{
    const int nodesLeft = TXmlHandler::MaxNodes - 1; // beside the root
    struct Case
    {
        const char *name;
        QByteArray content;
        bool sound;
    };
    // <b x='1'/> and <b/>t are two nodes each, so nodesLeft / 2 + 1 copies exceed the limit
    // whether nodesLeft is even or odd: with 9 left, 5 copies make 10. The line breaks and blanks
    // in the laid out case must not count, or that file would be refused.
    const Case cases[] = {
        {"at the depth limit", nested(TXmlHandler::MaxDepth), true},
        {"one level deeper", nested(TXmlHandler::MaxDepth + 1), false},
        {"ten thousand levels", nested(10'000), false},
        {"deep and cut short", QByteArray("<a>").repeated(10'000), false},
        {"elements at the node limit, laid out", wide("<b/>\n  ", nodesLeft), true},
        {"one element more", wide("<b/>", nodesLeft + 1), false},
        {"attributes count as nodes", wide("<b x='1'/>", nodesLeft / 2 + 1), false},
        {"texts count as nodes", wide("<b/>t", nodesLeft / 2 + 1), false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // The case name is also the file name, so names must be unique and valid as file names.
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.name));
        writeFile(path, c.content);
        QDomDocument document;
        EXPECT_EQ(TXmlHandler::loadFile(path, document), c.sound) << c.name;
        // An empty result means that nothing was moved. The content is then looked for at the
        // original path, and for a damaged file at the ".bad" path.
        EXPECT_EQ(TXmlHandler::setAsideIfDamaged(path).isEmpty(), c.sound) << c.name;
        EXPECT_EQ(readFile(c.sound ? path : path + QStringLiteral(".bad")), c.content) << c.name;
    }
}

namespace {

class SettingsHostileDocument : public ::testing::TestWithParam<HostileXml::Document>
{
};

} // namespace

// An entity passes every other bound (a few kilobytes, a handful of nodes)
// and expands to megabytes, and a root of 50,000 attributes cost 18 s at
// every start: such a settings file is damage, kept aside as it was, never
// expanded nor read whole.
TEST_P(SettingsHostileDocument, IsRefusedAndKeptAsideAsItWas)
{
    // The sound settings text is the template that each hostile document is built from.
    const QByteArray content = GetParam().make(
        "<?xml version=\"1.0\"?>\n<GprsColonySettingsInfo><Ip>127.0.0.1</Ip><Note>&use;</Note>"
        "</GprsColonySettingsInfo>");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("gcsettings.xml"));
    writeFile(path, content);

    QDomDocument document;
    EXPECT_FALSE(TXmlHandler::loadFile(path, document));
    // loadFile only reports the damage; the file must still be under its own name here for this
    // call to move it.
    EXPECT_EQ(TXmlHandler::setAsideIfDamaged(path), path + QStringLiteral(".bad"));
    EXPECT_EQ(readFile(path + QStringLiteral(".bad")), content);
}

INSTANTIATE_TEST_SUITE_P(XmlHandler, SettingsHostileDocument, ::testing::ValuesIn(HostileXml::documents()),
                         HostileXml::CaseName());
