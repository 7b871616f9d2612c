#pragma once

#include "QvError.h"
#include "SpreadsheetWorkbook.h"

#include <QColor>
#include <QString>
#include <QTemporaryDir>

class QMimeData;
class QTextCharFormat;
class QTextDocument;

// What the rich-text editor takes in from outside, made ready for the
// editor's document: pasted or dropped data and its pictures, sheets of a
// workbook, and the folders an import works in.
namespace RtfEditorImports {

// A temporary folder of a unique name, removed with everything in it when
// the import ends, whatever way it ends.
QTemporaryDir ImportFolder();
// What an import says when its folder could not be made.
QvError CreateDirFailure();

// A name for a picture resource of the document that no other has.
QString NewPictureName();

// Fills `part` with what `source` holds: rich text as it is, plain text in
// `plainFormat`; false when it holds neither.
bool ReadMimeData(const QMimeData &source, const QTextCharFormat &plainFormat, QTextDocument &part);

// Pictures of pasted rich text are kept when `held` shows them, or when they
// can be read from a file or from data as every picture is; the others are
// left out. Each kept picture becomes a resource of `part` under a new name.
// The reason the first was left out, else empty.
QString TakeInPictures(QTextDocument &part, const QTextDocument &held);

// Writes the first `rows` rows of `sheet` as an RTF table, in `format` with
// borders of `borderColor`, to the file `rtfFile`. Raises QvError when the
// file cannot be written.
void WriteSheetAsRtf(const SpreadsheetWorkbook::Sheet &sheet, int rows, const QTextCharFormat &format,
                     const QColor &borderColor, const QString &rtfFile);

} // namespace RtfEditorImports
