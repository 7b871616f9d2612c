#pragma once

#include <QString>

class QTextDocument;

// The ".rvf" companion that the rich-text editor writes beside a rich-text
// item's RTF file, and that the page maker prefers to it. Our own format:
//
//   offset 0   4 bytes  magic "QVRV"
//   offset 4   u16      version, 1
//   offset 6   u32      n, the byte length of the document
//   offset 10  n bytes  the document as RTF (RtfWriter)
//   offset 10+n u16     qChecksum (CRC-16) of those n bytes
//
// all little-endian. A companion that is not exactly this (another program's,
// a newer version, cut short, damaged) is not read, and the RTF file is used.
namespace RvfFile {

// Writes `document` to fileName as a whole new file (SafeFile); raises
// QvError ("Comm.SaveRtfFail" with the file and the system's reason) when it
// cannot be saved, leaving an older file as it was.
void write(const QTextDocument &document, const QString &fileName);

// Replaces `document`'s content by the companion's; false when the file is
// not a readable companion, no regular file or larger than
// RtfReader::MaxFileSize (the document may then hold anything).
bool read(const QString &fileName, QTextDocument &document);

} // namespace RvfFile
