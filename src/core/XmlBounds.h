#pragma once

#include <QByteArray>

class QXmlStreamReader;

// What an XML document of ours (settings, language files, the parts of a
// workbook) may hold, judged before a document object is built from it or
// any of its texts is used.
//
// None of these files needs a document type declaration, and one that
// declares entities defeats every other bound: a few kilobytes of file and a
// handful of nodes expand to gigabytes of text. So any declaration is refused
// at its own token, before the first entity could be expanded.
//
// Qt's reader compares each attribute of an element with every one before it,
// and looks each name with a prefix up among the namespace declarations in
// scope one after another: the work grows with the square of what one element
// holds, and is done before the reader hands the element out. So the start
// tags are judged first, by a pass over the characters that costs no more
// than reading them.
struct XmlBounds
{
    // No element of our files or of a workbook has more than a few tens of
    // attributes, or sees more than a few tens of namespace declarations; at
    // these bounds the reader's comparisons cost about as much as reading the
    // bytes.
    static constexpr int MaxAttributes = 128;
    static constexpr int MaxNamespaceDeclarations = 128;
    static constexpr qint64 MaxStartTagBytes = 256 * 1024;

    int maxDepth;
    qint64 maxNodes;

    // Raises QvError, in the user's language, naming the bound `content`
    // breaks (those of checkStartTags, a document type declaration, the
    // depth, the number of nodes: elements, attributes, texts, comments,
    // processing instructions) or saying where it is not well-formed. The
    // pass stops at the first token beyond a bound, so its cost is bounded
    // by the bounds, not by the file.
    void check(const QByteArray &content) const;

    // Raises QvError, in the user's language and naming the line, when a
    // start tag of `content` is longer than MaxStartTagBytes, holds more than
    // MaxAttributes attributes, or brings the namespace declarations in scope
    // beyond MaxNamespaceDeclarations. Judged in each encoding Qt's reader
    // could take the bytes in: the one their start shows, and the one an XML
    // declaration names, which may hide the markup from a look at the bytes.
    static void checkStartTags(const QByteArray &content);

    // For readers that take a document token by token: raises QvError as
    // check does when `reader` stands on a document type declaration.
    static void refuseDocumentType(const QXmlStreamReader &reader);
};
