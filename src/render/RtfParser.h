#pragma once

#include <QByteArray>

class QTextDocument;

// Reads RTF into a document, building it as it goes.
namespace RtfParser {

// Reads `rtf` into `document` (which it does not clear); true when text was
// read inside groups nested deeper than RtfReader::MaxGroupDepth and lost
// their own formatting. Throws when the document goes beyond its budget.
bool parse(const QByteArray &rtf, QTextDocument &document);

} // namespace RtfParser
