#include "XmlBounds.h"

#include "HostileXml.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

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
