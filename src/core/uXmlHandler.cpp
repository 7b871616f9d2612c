#include "uXmlHandler.h"

#include "QvError.h"
#include "SafeFile.h"
#include "uLogHandler.h"
#include "XmlBounds.h"

#include <QDomProcessingInstruction>
#include <QFile>
#include <QFileInfo>

namespace {

QDomDocument newDocument(const QString &rootName)
{
    QDomDocument document;
    document.appendChild(document.createElement(rootName));
    return document;
}

// Settings files read with the bounds of TXmlHandler.
const XmlBounds SettingsBounds{TXmlHandler::MaxDepth, TXmlHandler::MaxNodes};

// A document with a root element; raises QvError, in the user's language,
// saying why the content is none.
QDomDocument parse(const QByteArray &content)
{
    SettingsBounds.check(content);
    QDomDocument read;
    QString reason;
    // The bounds' pass has found it well-formed, so the document object
    // refuses nothing here but what Qt's two parsers judge differently.
    if (!read.setContent(content, &reason) || read.documentElement().isNull())
        throw QvError(reason.isEmpty() ? QStringLiteral("no root element") : reason);
    return read;
}

// The first name beside the file that no file has: <name>.bad, <name>.bad2, …
QString freeDamagedName(const QString &fileName)
{
    QString name = fileName + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = fileName + QStringLiteral(".bad%1").arg(n);
    return name;
}

// Renames the damaged file to the first free name beside it; returns that name.
QString setAside(const QString &fileName, const QString &reason)
{
    const QString kept = freeDamagedName(fileName);
    if (!QFile::rename(fileName, kept))
        throw QvError(QStringLiteral("Cannot keep the damaged %1 as %2").arg(fileName, kept));
    TLogHandler::Log(QStringLiteral("Damaged settings file kept as %1: %2").arg(kept, reason));
    return kept;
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
        document = parse(SafeFile::read(fileName, MaxFileSize));
        return true;
    } catch (const QvError &) {
        return false;
    }
}

QString TXmlHandler::setAsideIfDamaged(const QString &fileName)
{
    QByteArray content;
    try {
        content = SafeFile::read(fileName, MaxFileSize);
    } catch (const QvError &error) {
        // Missing, no regular file, unreadable: a file we may not read is not
        // replaced, it may be perfectly good. Only one beyond the size bound is damage.
        const QFileInfo info(fileName);
        if (!info.isFile() || info.size() <= MaxFileSize)
            return {};
        return setAside(fileName, error.message());
    }
    try {
        parse(content);
        return {};
    } catch (const QvError &error) {
        return setAside(fileName, error.message());
    }
}

QDomDocument TXmlHandler::openForUpdate(const QString &fileName, const QString &rootName)
{
    setAsideIfDamaged(fileName);
    if (!QFileInfo::exists(fileName))
        return newDocument(rootName);
    QByteArray content;
    try {
        content = SafeFile::read(fileName, MaxFileSize);
    } catch (const QvError &error) {
        throw QvError(QStringLiteral("Cannot read ") + error.message());
    }
    try {
        return parse(content);
    } catch (const QvError &error) {
        // Damaged since it was set aside a moment ago: it stays, for the user.
        throw QvError(QStringLiteral("Cannot read %1: %2").arg(fileName, error.message()));
    }
}

void TXmlHandler::saveFile(const QDomDocument &document, const QString &fileName)
{
    SafeFile::write(fileName, toUtf8Xml(document));
}
