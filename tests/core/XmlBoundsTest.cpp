/*
 * Checks the limits an XML document must keep before it is accepted: no document type declaration,
 * bounded depth and node count, and bounded start tags. Documents built here or by HostileXml go
 * through XmlBounds::check or the static checkStartTags, and TestSupport::errorOf turns the
 * outcome into a text to compare. An empty text stands for an accepted document. The messages are
 * compared with their line numbers where a case has a fixed place.
 */
#include "XmlBounds.h"

#include "HostileXml.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Four levels and ten nodes, small enough to count by hand in the cases below.
const XmlBounds Bounds{4, 10};

class DocumentType : public ::testing::TestWithParam<HostileXml::Case>
{
};

} // namespace

// Refused at the declaration itself: no entity is expanded, so the check
// costs no more than the declaration's bytes, and says why in the user's
// language.
TEST_P(DocumentType, IsRefusedNamingTheDeclaration)
{
    const QByteArray document = HostileXml::apply(GetParam(), "<?xml version=\"1.0\"?>\n<r><t>&use;</t></r>");
    EXPECT_EQ(TestSupport::errorOf([&] { Bounds.check(document); }),
              QStringLiteral("XML文档含有文档类型声明（第1行）：本程序的文件不使用文档类型声明和实体。"));
}

INSTANTIATE_TEST_SUITE_P(XmlBounds, DocumentType, ::testing::ValuesIn(HostileXml::documentTypes()),
                         HostileXml::CaseName());

TEST(XmlBounds, NamesTheBoundADocumentBreaks)
{
    // Attributes, texts and comments count as nodes too. "One node more" has the root, its
    // attribute x and nine <a/>, which makes 11 against a bound of 10; "at the bounds" nests r, a,
    // b and c, which is exactly four levels.
    const struct
    {
        const char *name;
        QByteArray document;
        QString error;
    } cases[] = {
        {"at the bounds", "<r><a><b><c/></b></a>t<!--c--></r>", QString()},
        {"one level deeper", "<r><a><b><c><d/></c></b></a></r>", QStringLiteral("XML文档嵌套太深：最多4层。")},
        {"one node more", "<r x='1'>" + QByteArray("<a/>").repeated(9) + "</r>", QStringLiteral("XML文档的节点太多：最多10个。")},
        {"cut short", "<r><a>", QStringLiteral("XML文档格式错误（第1行，第6列）：Premature end of document.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestSupport::errorOf([&] { Bounds.check(c.document); }), c.error) << c.name;
}

namespace {

class Flood : public ::testing::TestWithParam<HostileXml::Flood>
{
};

QByteArray element(int attributeCount)
{
    return "<e" + HostileXml::attributes(attributeCount) + "/>";
}

} // namespace

TEST_P(Flood, IsRefusedNamingTheBound)
{
    const QByteArray document = HostileXml::apply(GetParam(), "<r><t>text</t></r>");
    const QString error = TestSupport::errorOf([&] { Bounds.check(document); });
    // Only the phrase naming the bound is looked for, since the rest of the message differs from
    // flood to flood.
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().bound))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(XmlBounds, Flood, ::testing::ValuesIn(HostileXml::floods()), HostileXml::CaseName());

// What the start tags are judged by: attributes counted by their "=" outside
// quoted values, in start tags only, and namespace declarations while they
// are in scope.
TEST(XmlBounds, JudgesStartTagsByWhatTheReaderTakesFromThem)
{
    // 200 signs are well over the bound of 128, so counting even one such run as attributes would
    // fail the case.
    const QByteArray equalsSigns = QByteArray("=").repeated(200);
    const QString tooMany = QStringLiteral("XML文档的元素属性太多（第%1行）：每个元素最多128个属性。");
    const QString tooManyNamespaces = QStringLiteral("XML文档的命名空间声明太多（第%1行）：同时有效的最多128个。");
    // The fixed parts <r a=' and '/> take 6 and 3 bytes, so 256 * 1024 - 9 filler bytes make a tag
    // of exactly 256 KB. Siblings reuse the room for namespaces: 100 on the root plus 28 on either
    // child is 128 each time, while a grandchild's xmlns inside such a child is the 129th.
    const struct
    {
        const char *name;
        QByteArray document;
        QString error;
    } cases[] = {
        {"attributes at the bound", "<r>" + element(128) + "</r>", QString()},
        {"one attribute more", "<r>\n\n" + element(129) + "</r>", tooMany.arg(3)},
        {"signs in quoted values", "<r a='" + equalsSigns + "' b=\"" + equalsSigns + "'>\"/>", QString()},
        {"a '>' in a value ends no tag", "<r x='>'" + HostileXml::attributes(128) + "/>", tooMany.arg(1)},
        {"signs in text, comments, character data and instructions",
         "<r>" + equalsSigns + "<!--<e " + equalsSigns + "--><![CDATA[<e " + equalsSigns + "]]><?pi " + equalsSigns
             + "?></r>",
         QString()},
        {"a start tag of 256 KB", "<r a='" + QByteArray(256 * 1024 - 9, 'x') + "'/>", QString()},
        {"a byte longer", "<r a='" + QByteArray(256 * 1024 - 8, 'x') + "'/>",
         QStringLiteral("XML文档的开始标记太长（第1行）：最多256 KB。")},
        {"namespaces of siblings", "<r" + HostileXml::attributes(100, "xmlns:a") + "><e" + HostileXml::attributes(28, "xmlns:b")
                                       + "/><e" + HostileXml::attributes(28, "xmlns:b") + "></e></r>",
         QString()},
        {"namespaces of an element and its child", "<r" + HostileXml::attributes(100, "xmlns:a") + "><e"
                                                       + HostileXml::attributes(28, "xmlns:b") + "><f xmlns='u'/></e></r>",
         tooManyNamespaces.arg(1)},
        {"attributes that only look like declarations", "<r" + HostileXml::attributes(100, "xmlns:a") + "><e"
                                                             + HostileXml::attributes(100, "xmlnsa") + "/></r>",
         QString()},
    };
    // This check looks at start tags alone: the quoted values case never closes its root and must
    // still pass.
    for (const auto &c : cases)
        EXPECT_EQ(TestSupport::errorOf([&] { XmlBounds::checkStartTags(c.document); }), c.error) << c.name;
}
