#pragma once

#include "Mebibytes.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Reads RTF into a QTextDocument, replacing its content; RtfFormat.h tells how
// the rich text sits in the document. Reads what the rich-edit control, the
// rich-text editor and word processors write: code page 936 (and 950, 1252)
// \'hh text, \uN, fonts, colours, sizes, character and paragraph formatting,
// tables, pictures and fields. Malformed RTF is read as far as it makes sense,
// never crashing or hanging; data that is not RTF at all raises QvError. Empty
// (or blank) data gives an empty document: a new region's text is empty. A
// document beyond RichTextBudget (laid-out height and work at the document's
// target, all its pictures together) raises RichTextBudget::Exceeded before
// anything lays it out, and leaves the document empty.
namespace RtfReader {

// The largest rich-text file (RTF or ".rvf" companion) read from disk: room
// for pictures, far beyond any text a sign shows.
inline constexpr qint64 MaxFileSize = 64 * MiB;

// Groups nested deeper than this keep their text, in the formatting of the
// deepest group kept, but not formats or destinations of their own: each
// level costs the reader a copy of the formatting state.
inline constexpr int MaxGroupDepth = 200;

// What a reading had to leave out, for the reader's caller to tell the user.
struct ReadReport
{
    // Text was read inside groups nested deeper than MaxGroupDepth.
    bool flattenedDeepGroups = false;
};

ReadReport read(const QByteArray &rtf, QTextDocument &document);

// RTF held as a string, as the system's ANSI code page turned its bytes into
// characters (the rich-edit control's RTF property, a text region's record).
ReadReport readText(const QString &rtf, QTextDocument &document);

// Whether reading the RTF string would flatten groups nested too deep; quick
// for the RTF of ordinary text, which has not enough groups to.
bool flattensDeepGroups(const QString &rtf);

// The user's message for flattened groups, in the window's language.
QString flattenedGroupsText();

} // namespace RtfReader
