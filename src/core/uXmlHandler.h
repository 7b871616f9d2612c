#pragma once

#include "Mebibytes.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <cstdint>

// Reading and writing the child elements of a settings element, and the
// settings files themselves. A value that is missing or not readable gives the
// reader's default, so a hand-edited file never stops the program.
class TXmlHandler
{
public:
    TXmlHandler() = delete;

    // Text of the first child element `name`; empty when there is none.
    static QString GetChildText(const QDomElement &node, const QString &name);
    // That text as a decimal integer; 0 (or `defaultValue`) when missing or not a number.
    static std::int32_t GetChildInt(const QDomElement &node, const QString &name);
    static std::int32_t GetChildIntDef(const QDomElement &node, const QString &name, std::int32_t defaultValue);
    // StrToBool of that text; false when missing.
    static bool GetChildBool(const QDomElement &node, const QString &name);

    // Sets the text of the first child element `name`, appending that child when missing.
    static void SetChildText(QDomElement &node, const QString &name, const QString &text);
    static void SetChildInt(QDomElement &node, const QString &name, std::int32_t value);
    static void SetChildBool(QDomElement &node, const QString &name, bool value);

    // True exactly for "true" in any letter case.
    static bool StrToBool(const QString &text);
    static QString BoolToStr(bool value);

    // Settings files hold a few kilobytes; anything this large is damage.
    static constexpr qint64 MaxFileSize = 16 * MiB;
    // Settings go five elements deep and a group of a thousand cards makes
    // some 40,000 nodes (elements, attributes, texts). The document object
    // takes time that grows with the square of the depth and much memory per
    // node, so deeper or larger files are refused as damaged before it is made.
    static constexpr int MaxDepth = 32;
    static constexpr int MaxNodes = 100'000;

    // Reads a settings file; false when it is missing, no regular file,
    // larger than MaxFileSize, not well-formed XML, deeper or larger than
    // MaxDepth and MaxNodes, or has a document type declaration (XmlBounds):
    // no entity is ever expanded, so none can be written back expanded.
    static bool loadFile(const QString &fileName, QDomDocument &document);
    // A settings file that is there but damaged (not well-formed, no root
    // element, beyond the limits above) is renamed to the first free
    // <name>.bad, <name>.bad2, …, so that it is replaced but never lost;
    // returns that name. Empty, changing nothing, when the file is missing,
    // sound, or cannot be read at all (it may be perfectly good). Why it was
    // set aside goes to the log. Raises QvError when a damaged file cannot be
    // renamed.
    static QString setAsideIfDamaged(const QString &fileName);
    // A settings file to change and write back: the file as it is, or, when it
    // is missing or damaged (set aside as above), a new document with the root
    // element `rootName`. Raises QvError when the file exists but cannot be read.
    static QDomDocument openForUpdate(const QString &fileName, const QString &rootName);
    // Writes the document indented, as UTF-8, replacing the file only once the
    // whole new file is written (SafeFile). Raises QvError with the file and
    // the system's reason when it cannot be written.
    static void saveFile(const QDomDocument &document, const QString &fileName);
};
