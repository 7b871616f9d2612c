#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Writes a QTextDocument as RTF in the rich-edit control's style: plain ASCII,
// \ansicpg936, a font table (\fcharset134 for fonts that show Chinese), the
// colour table written literally (\red255\green255\blue0;), non-ASCII text as
// code page 936 \'hh or \uN?, runs at the top level of the document group,
// exact line spacing as \sl-N\slmult0, character spacing as \expndtw, tables
// and PNG pictures. RtfReader reads the result back to the same document.
namespace RtfWriter {

QByteArray write(const QTextDocument &document);

// The same RTF as a string, as the rich-edit control's RTF property holds it.
QString writeText(const QTextDocument &document);

} // namespace RtfWriter
