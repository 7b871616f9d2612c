#include "XmlBounds.h"

#include "MessageText.h"
#include "QvError.h"

#include <QXmlStreamReader>

namespace {

qint64 nodesOf(const QXmlStreamReader &reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement: return 1 + reader.attributes().size();
    case QXmlStreamReader::Characters: return reader.isWhitespace() ? 0 : 1;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
    case QXmlStreamReader::EntityReference: return 1;
    default: return 0;
    }
}

} // namespace

void XmlBounds::refuseDocumentType(const QXmlStreamReader &reader)
{
    if (reader.tokenType() == QXmlStreamReader::DTD)
        throw QvError(MessageText("Comm.XmlDocumentType",
                                  "XML文档含有文档类型声明（第%d行）：本程序的文件不使用文档类型声明和实体。",
                                  {qint64(reader.lineNumber())}));
}

void XmlBounds::check(const QByteArray &content) const
{
    QXmlStreamReader reader(content);
    int depth = 0;
    qint64 nodes = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        refuseDocumentType(reader);
        if (reader.isStartElement() && ++depth > maxDepth)
            throw QvError(MessageText("Comm.XmlTooDeep", "XML文档嵌套太深：最多%d层。", {maxDepth}));
        if (reader.isEndElement())
            --depth;
        nodes += nodesOf(reader);
        if (nodes > maxNodes)
            throw QvError(MessageText("Comm.XmlTooManyNodes", "XML文档的节点太多：最多%d个。", {maxNodes}));
    }
    if (reader.hasError())
        throw QvError(MessageText("Comm.XmlNotWellFormed", "XML文档格式错误（第%d行，第%d列）：%s",
                                  {qint64(reader.lineNumber()), qint64(reader.columnNumber()), reader.errorString()}));
}
