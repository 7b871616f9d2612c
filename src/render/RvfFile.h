#pragma once

#include <QString>

class QTextDocument;

// The ".rvf" companion that the rich-text editor writes beside a rich-text
// item's RTF file, and that the page maker prefers to it. Our own format:
//
//   version 2, bound to its RTF file:
//   offset 0   4 bytes  magic "QVRV"
//   offset 4   u16      version, 2
//   offset 6   32 bytes SHA-256 of the RTF file it accompanies
//   offset 38  u32      n, the byte length of the document
//   offset 42  n bytes  the document as RTF (RtfWriter)
//   then       u16      qChecksum (CRC-16) of those n bytes
//
//   version 1, as earlier editors wrote it: the same without the digest.
//
// all little-endian. A companion that is not exactly this (another program's,
// a newer version, cut short, damaged) is not read, and the RTF file is used;
// so is the RTF file when a version 2 companion records another RTF file
// than the one beside it (a save cut short between the two files).
namespace RvfFile {

// The companion's name for an RTF file.
QString companionOf(const QString &rtfFileName);

// Saves `document` as the RTF file and its companion, each a whole new file
// (SafeFile): the companion first, bound to the RTF about to be written, then
// the RTF file. Cut short anywhere, the pair reads as the old document or as
// the new one (readCompanionOf). Raises QvError ("Comm.SaveRtfFail" with the
// file and the system's reason) when a file cannot be saved.
void writePair(const QTextDocument &document, const QString &rtfFileName);

// Replaces `document`'s content by the companion of `rtfFileName`; false
// when there is none, it is no readable companion, or it is bound to another
// RTF file than the one there now (the document may then hold anything).
bool readCompanionOf(const QString &rtfFileName, QTextDocument &document);

// A companion of the first version, bound to no RTF file, written as a whole
// new file; raises QvError as writePair does.
void write(const QTextDocument &document, const QString &fileName);

// Replaces `document`'s content by the companion `fileName` of either
// version, whatever RTF file it accompanies; false when the file is not a
// readable companion, no regular file or larger than RtfReader::MaxFileSize.
bool read(const QString &fileName, QTextDocument &document);

} // namespace RvfFile
