#include "uXmlHandler.h"

#include "QvError.h"
#include "uLogHandler.h"

#include <QDomProcessingInstruction>
#include <QFile>
#include <QSaveFile>

namespace {

QDomDocument newDocument(const QString &rootName)
{
    QDomDocument document;
    document.appendChild(document.createElement(rootName));
    return document;
}

// A copy of a damaged file, so that what the user had can still be recovered.
void keepDamagedFile(const QString &fileName)
{
    const QString copy = fileName + QStringLiteral(".bad");
    QFile::remove(copy);
    QFile::copy(fileName, copy);
    TLogHandler::Log(QStringLiteral("Damaged settings file kept as ") + copy);
}

// A document with a root element, or false.
bool parse(QFile &file, QDomDocument &document)
{
    QDomDocument read;
    if (!read.setContent(&file) || read.documentElement().isNull())
        return false;
    document = read;
    return true;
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
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && parse(file, document);
}

QDomDocument TXmlHandler::openForUpdate(const QString &fileName, const QString &rootName)
{
    QFile file(fileName);
    if (!file.exists())
        return newDocument(rootName);
    // A file we may not read is not replaced: it may be perfectly good.
    if (!file.open(QIODevice::ReadOnly))
        throw QvError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    QDomDocument document;
    if (parse(file, document))
        return document;
    file.close();
    keepDamagedFile(fileName);
    return newDocument(rootName);
}

void TXmlHandler::saveFile(const QDomDocument &document, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw QvError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    file.write(toUtf8Xml(document));
    if (!file.commit())
        throw QvError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}
