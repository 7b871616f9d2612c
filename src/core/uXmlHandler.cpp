#include "uXmlHandler.h"

#include "QvError.h"
#include "SafeFile.h"
#include "uLogHandler.h"

#include <QDomProcessingInstruction>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

QDomDocument newDocument(const QString &rootName)
{
    QDomDocument document;
    document.appendChild(document.createElement(rootName));
    return document;
}

// One streaming pass that stops at the first node beyond a limit, so that its
// cost is bounded by the limits, not by the file.
bool withinLimits(const QByteArray &content)
{
    QXmlStreamReader reader(content);
    int depth = 0;
    qint64 nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > TXmlHandler::MaxDepth)
                return false;
            nodes += 1 + reader.attributes().size();
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                ++nodes;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference: ++nodes; break;
        default: break;
        }
        if (nodes > TXmlHandler::MaxNodes)
            return false;
    }
    return !reader.hasError();
}

// A document with a root element, or false.
bool parse(const QByteArray &content, QDomDocument &document)
{
    if (!withinLimits(content))
        return false;
    QDomDocument read;
    if (!read.setContent(content) || read.documentElement().isNull())
        return false;
    document = read;
    return true;
}

// The first name beside the file that no file has: <name>.bad, <name>.bad2, …
QString freeDamagedName(const QString &fileName)
{
    QString name = fileName + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = fileName + QStringLiteral(".bad%1").arg(n);
    return name;
}

// The declaration always names the encoding the file is written in.
QByteArray toUtf8Xml(const QDomDocument &document)
{
    QDomDocument copy = document.cloneNode(true).toDocument();
    const QDomNode first = copy.firstChild();
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == QLatin1String("xml"))
        copy.removeChild(first);
    copy.insertBefore(copy.createProcessingInstruction(QStringLiteral("xml"),
                                                       QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                      copy.firstChild());
    return copy.toByteArray(2);
}

} // namespace

QString TXmlHandler::GetChildText(const QDomElement &node, const QString &name)
{
    return node.firstChildElement(name).text();
}

std::int32_t TXmlHandler::GetChildInt(const QDomElement &node, const QString &name)
{
    return GetChildIntDef(node, name, 0);
}

std::int32_t TXmlHandler::GetChildIntDef(const QDomElement &node, const QString &name, std::int32_t defaultValue)
{
    bool ok = false;
    const std::int32_t value = GetChildText(node, name).trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TXmlHandler::GetChildBool(const QDomElement &node, const QString &name)
{
    return StrToBool(GetChildText(node, name));
}

void TXmlHandler::SetChildText(QDomElement &node, const QString &name, const QString &text)
{
    QDomElement child = node.firstChildElement(name);
    if (child.isNull())
        child = node.appendChild(node.ownerDocument().createElement(name)).toElement();
    while (child.hasChildNodes())
        child.removeChild(child.firstChild());
    child.appendChild(node.ownerDocument().createTextNode(text));
}

void TXmlHandler::SetChildInt(QDomElement &node, const QString &name, std::int32_t value)
{
    SetChildText(node, name, QString::number(value));
}

void TXmlHandler::SetChildBool(QDomElement &node, const QString &name, bool value)
{
    SetChildText(node, name, BoolToStr(value));
}

bool TXmlHandler::StrToBool(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString TXmlHandler::BoolToStr(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool TXmlHandler::loadFile(const QString &fileName, QDomDocument &document)
{
    try {
        return parse(SafeFile::read(fileName, MaxFileSize), document);
    } catch (const QvError &) {
        return false;
    }
}

QString TXmlHandler::setAsideIfDamaged(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};
    QDomDocument document;
    try {
        if (info.size() <= MaxFileSize && parse(SafeFile::read(fileName, MaxFileSize), document))
            return {};
    } catch (const QvError &) {
        // A file we may not read is not replaced: it may be perfectly good.
        return {};
    }
    const QString kept = freeDamagedName(fileName);
    if (!QFile::rename(fileName, kept))
        throw QvError(QStringLiteral("Cannot keep the damaged %1 as %2").arg(fileName, kept));
    TLogHandler::Log(QStringLiteral("Damaged settings file kept as ") + kept);
    return kept;
}

QDomDocument TXmlHandler::openForUpdate(const QString &fileName, const QString &rootName)
{
    setAsideIfDamaged(fileName);
    if (!QFileInfo::exists(fileName))
        return newDocument(rootName);
    QDomDocument document;
    try {
        if (parse(SafeFile::read(fileName, MaxFileSize), document))
            return document;
    } catch (const QvError &error) {
        throw QvError(QStringLiteral("Cannot read ") + error.message());
    }
    // Damaged since it was set aside a moment ago: it stays, for the user.
    throw QvError(QStringLiteral("Cannot read %1: it is not well-formed").arg(fileName));
}

void TXmlHandler::saveFile(const QDomDocument &document, const QString &fileName)
{
    SafeFile::write(fileName, toUtf8Xml(document));
}
