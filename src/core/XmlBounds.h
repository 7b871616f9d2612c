#pragma once

#include <QByteArray>

class QXmlStreamReader;

// What an XML document of ours (settings, language files, the parts of a
// workbook) may hold, judged in one streaming pass before a document object
// is built from it or any of its texts is used.
//
// None of these files needs a document type declaration, and one that
// declares entities defeats every other bound: a few kilobytes of file and a
// handful of nodes expand to gigabytes of text. So any declaration is refused
// at its own token, before the first entity could be expanded.
struct XmlBounds
{
    int maxDepth;
    qint64 maxNodes;

    // Raises QvError, in the user's language, naming the bound `content`
    // breaks (a document type declaration, the depth, the number of nodes:
    // elements, attributes, texts, comments, processing instructions) or
    // saying where it is not well-formed. The pass stops at the first token
    // beyond a bound, so its cost is bounded by the bounds, not by the file.
    void check(const QByteArray &content) const;

    // For readers that take a document token by token: raises QvError as
    // check does when `reader` stands on a document type declaration.
    static void refuseDocumentType(const QXmlStreamReader &reader);
};
