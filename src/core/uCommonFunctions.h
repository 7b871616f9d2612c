#pragma once

#include "Mebibytes.h"
#include "uDataDefines.h"

#include <QChar>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class QObject;

// Plain routines shared by every layer.

// Memory.
void FillBytes(void *dest, std::uint8_t value, std::size_t count);
// Overlapping areas are copied correctly.
void CopyBytes(void *dest, const void *source, std::size_t count);

// Truncation toward zero (2.7 → 2, −2.7 → −2). Every floating-point value that
// becomes a pixel, byte or level count goes through it. NaN, infinities and
// values outside the 64-bit range raise QvError.
std::int64_t TruncToInt64(double value);

// Decimal integers of card replies (blanks around the digits allowed). A text
// that is no such number, or does not fit, raises the conversion error.
std::int32_t StrToInt(const QString &text);
std::int64_t StrToInt64(const QString &text);
// The conversion error: a text that should hold a value and does not.
[[noreturn]] void RaiseConvertError(const QString &text);

// Message boxes through the installed UiServices. The texts come from the
// language texts; the owner is the window that raises the box.
void ShowWarningBox(QObject *owner, const QString &text, const QString &caption);
void ShowErrorBox(QObject *owner, const QString &text, const QString &caption);
void ShowInformationBox(QObject *owner, const QString &text, const QString &caption);
// Yes (6) or No (7); No is the default button.
int ShowYesNoBox(QObject *owner, const QString &text, const QString &caption);
int ShowYesNoBoxWithDefault(QObject *owner, const QString &text, const QString &caption, bool defaultYes);

// Texts.
// Cuts at each occurrence of `delimiter`. Empty pieces are dropped when
// skipEmpty is set, except the remainder behind the last delimiter, which is
// always kept; an empty text gives an empty list.
QStringList SplitToStringList(const QString &text, QChar delimiter, bool skipEmpty);
QStringList SplitToArray(const QString &text, QChar delimiter, bool skipEmpty);
// 1-based position of the first character of `chars` (in the order of `chars`)
// that occurs in text, 0 when none does. This is the first *listed* character
// found, not the earliest delimiter in the text.
int PosOfAnyChar(const QString &text, const QString &chars);
// Like SplitToStringList, cutting at PosOfAnyChar each time.
QStringList SplitByAnyChar(const QString &text, const QString &chars, bool skipEmpty);
// Text followed by padChar up to `width` characters; longer texts unchanged.
QString PadRight(const QString &text, int width, QChar padChar);
// Text up to its first zero character (fixed-width fields of binary records).
QString CutAtNull(const QString &text);

// Dates: "yyyy-mm-dd hh:mm:ss" when the text holds a "-", else
// "mm/dd/yyyy hh:mm:ss", then "mm/dd/yy hh:mm:ss"; the time may be left out or
// lack its seconds. A time alone ("hh:mm:ss") falls on the zero date. Two-digit years fall within 50 years of the current year.
// A text that fits none gives the zero date-time, 1899-12-30 00:00:00.
QDateTime ParseDateTime(const QString &text);

// How far the last glyph of an italic text reaches right of its advance, in
// pixels; 0 for an upright font, an empty text or a last character above 255.
int GetItalicOverhang(const QString &text, const QFont &font);

// The largest picture file LoadPictureToBitmap reads.
inline constexpr qint64 MaxPictureFileSize = 64 * MiB;

// Loads any picture file into bitmap, trying in turn: any registered format,
// BMP, JPEG, icon, GIF (first frame). Icons are drawn onto white. When all
// fail, or the file is no regular file or larger than MaxPictureFileSize,
// bitmap shows the text "无效图片". Never raises.
void LoadPictureToBitmap(const QString &fileName, TLedBitmap &bitmap);

// The key filter of numeric edit fields: whether `key`, typed into a field
// holding `text` with the caret at `caretPosition` (0 = before the first
// character), is accepted. Backspace and digits pass; "-" only at the start of
// a field without one; "." only once and never in front of a leading "-".
bool FilterNumericKey(const QString &text, int caretPosition, QChar key);
