/*
 * Writes region files front to back: a WriteBody puts the fixed fields first, keeps the positions
 * of the 32-bit offset fields in locals, then appends the variable-length data and passes those
 * positions on, to be overwritten with where the data landed. The helpers in the unnamed namespace
 * write the runs of fields that several kinds share and return such positions. The order of the
 * calls is the file format itself, and only the position passed along ties a field to its data.
 * Lists paired by index are checked for equal length and raise QvError.
 */
#include "ACFBinaryFile.h"

#include "BCFBinaryFile.h"
#include "ClassCast.h"
#include "DataStructBinaryWriter.h"
#include "uClockBinaryMatrixInfo.h"
#include "uDialBinaryMatrixInfo.h"
#include "uDynamicBinaryMatrixInfo.h"
#include "uHyperTextMatrixInfo.h"
#include "uTempretureBinaryMatrixInfo.h"
#include "uTimingBinaryMatrixInfo.h"

namespace {

// Guards lists that are paired by index. Three entries against two pages raise "Region file: page
// 3 entries for 2 pages", where otherwise an entry would keep an offset with no page behind it.
// Two empty lists pass.
void requireSameCount(qsizetype entries, qsizetype pages, const char *what)
{
    if (entries != pages)
        throw QvError(QStringLiteral("Region file: %1 %2 entries for %3 pages")
                          .arg(QLatin1String(what))
                          .arg(entries)
                          .arg(pages));
}

// The content type has to come first, as it tells the card which layout follows the rectangle.
void putHead(IBuffer &buffer, std::uint16_t contentType, const RECTANGULARPARADCB &rect)
{
    buffer.PutWord(contentType);
    DataStructBinaryWriter::WriteRectangularPara(buffer, rect);
}

// Reserves a 32-bit offset field and returns where it stands. The position is read before the
// write: with the buffer at 40 it returns 40 and the next field goes to 44.
int putPlaceholder(IBuffer &buffer)
{
    const int position = buffer.Position();
    buffer.PutInt(1);
    return position;
}

// Returns the start of the border record, which is later patched with the place of the border
// pages. This relies on the record beginning with its offset field.
int putBorder(IBuffer &buffer, const BORDERPARADCB &border)
{
    const int position = buffer.Position();
    DataStructBinaryWriter::WriteBorderPara(buffer, border);
    return position;
}

// Takes a braced list so that single fields can be written in one call. The element type is a
// byte, so listing a field of a wider integer type is a narrowing conversion, which C++ does not
// allow in braces.
void putBytes(IBuffer &buffer, std::initializer_list<std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes)
        buffer.PutByte(byte);
}

// The number of bytes comes from the array's type, so the fields behind it keep their place
// whatever the array holds.
template <std::size_t N>
void putBytes(IBuffer &buffer, const std::array<std::uint8_t, N> &bytes)
{
    for (const std::uint8_t byte : bytes)
        buffer.PutByte(byte);
}

// DigitalsInfo or DateTimeCharactersInfo.
template <typename Glyphs>
void putGlyphBox(IBuffer &buffer, const Glyphs &glyphs)
{
    putBytes(buffer, {glyphs.GlyphWidth, glyphs.GlyphHeight, glyphs.GlyphWidth2, glyphs.GlyphHeight2});
}

// The digit glyph box, the digits' origin and a placeholder for the glyphs.
int putDigitTable(IBuffer &buffer, const DigitalsInfo &digits)
{
    putGlyphBox(buffer, digits);
    buffer.PutWord(digits.OriginX);
    buffer.PutWord(digits.OriginY);
    // The returned position lies 8 bytes behind the start of the box: four size bytes and two
    // words of origin.
    return putPlaceholder(buffer);
}

// An image's width and height and a placeholder for its words.
int putImageSize(IBuffer &buffer, std::uint16_t width, std::uint16_t height)
{
    buffer.PutWord(width);
    buffer.PutWord(height);
    return putPlaceholder(buffer);
}

// Writes no count in front of the words; as with the byte arrays, N is fixed by the type and is
// part of the layout.
template <std::size_t N>
void putWords(IBuffer &buffer, const std::array<std::uint16_t, N> &words)
{
    for (const std::uint16_t word : words)
        buffer.PutWord(word);
}

} // namespace

void ACFBinaryFile::ReadBody(IBuffer &)
{
    raiseNotImplemented();
}

// Text and picture-and-text ---------------------------------------------------

TeleTextACFBinaryFile::TeleTextACFBinaryFile(const BinaryMatrixInfo *description)
    : ACFKindFile(description, QStringLiteral("图文二进制模型参数没有设置"))
{
}

void TeleTextACFBinaryFile::WriteBody(IBuffer &buffer)
{
    // Checked before the first field goes out, so a mismatch leaves nothing of the body in the
    // buffer.
    requireSameCount(m_info.ShowParas.size(), m_info.Pages.size(), "page");
    putHead(buffer, ContentType, m_info.Rect);
    const int pageTable = putPlaceholder(buffer);
    const int border = putBorder(buffer, m_info.Border);
    buffer.PutWord(narrowCardWord(m_info.Pages.size(), "Pages"));
    buffer.PutWord(0);
    buffer.PutInt(0);
    buffer.PutInt(0);

    // The page table begins here, 12 bytes behind the border record: the page count, a zero word
    // and two 32-bit zeros lie between.
    PatchOffset(buffer, pageTable);
    QList<int> pageOffsets;
    for (const SHOWPARADCB &show : m_info.ShowParas) {
        // The start of the record is noted as the place to patch, so the page offset is the
        // record's first field. In the hand table of the dial it follows the rectangle instead.
        pageOffsets.append(buffer.Position());
        DataStructBinaryWriter::WriteShowPara(buffer, show);
    }
    WritePages(buffer, pageOffsets, &m_info.ShowParaExs, m_info.Pages);
    PatchAndWriteWords(buffer, border, m_info.BorderPages);
}

// Clock ----------------------------------------------------------------------

ClockACFBinaryFile::ClockACFBinaryFile(const BinaryMatrixInfo *description)
    : ACFKindFile(description, QStringLiteral("时钟二进制模型参数没有设置"))
{
}

// The date, week and time parts repeat one pattern: glyph box, positions, offset of the glyphs.
// All three are complete before any glyph words are written, as words put in between would shift
// the fixed fields behind them.
void ClockACFBinaryFile::WriteBody(IBuffer &buffer)
{
    putHead(buffer, ContentType, m_info.Rect);
    const int background = putPlaceholder(buffer);
    const int border = putBorder(buffer, m_info.Border);
    buffer.PutWord(m_info.Reserved1);
    buffer.PutWord(m_info.Reserved2);
    putBytes(buffer, m_info.Delta);
    buffer.PutWord(0);
    buffer.PutWord(m_info.Flags);
    putGlyphBox(buffer, m_info.DateGlyphs);
    putWords(buffer, m_info.DatePositions);
    const int dateGlyphs = putPlaceholder(buffer);
    putGlyphBox(buffer, m_info.WeekGlyphs);
    putWords(buffer, m_info.WeekPosition);
    const int weekGlyphs = putPlaceholder(buffer);
    putGlyphBox(buffer, m_info.TimeGlyphs);
    putWords(buffer, m_info.TimePositions);
    const int timeGlyphs = putPlaceholder(buffer);

    PatchAndWriteWords(buffer, background, m_info.Background);
    PatchAndWriteWords(buffer, dateGlyphs, m_info.DateGlyphs.Glyphs);
    PatchAndWriteWords(buffer, weekGlyphs, m_info.WeekGlyphs.Glyphs);
    PatchAndWriteWords(buffer, timeGlyphs, m_info.TimeGlyphs.Glyphs);
    PatchAndWriteWords(buffer, border, m_info.BorderPages);
}

// Watch dial -----------------------------------------------------------------

namespace {

// One entry per hand image: where it goes and a placeholder for its words.
QList<int> putHandTable(IBuffer &buffer, const QList<RECTANGULARPARADCB> &rects, const TUInt16DynArrays &pages)
{
    // Runs once per hand, after the head is already in the buffer, so a mismatch here raises with
    // the body partly written.
    requireSameCount(rects.size(), pages.size(), "hand rectangle");
    QList<int> offsets;
    for (const RECTANGULARPARADCB &rect : rects) {
        DataStructBinaryWriter::WriteRectangularPara(buffer, rect);
        // Taken behind the rectangle, because this entry's offset field comes last.
        offsets.append(buffer.Position());
        buffer.PutInt(0);
    }
    return offsets;
}

} // namespace

DialACFBinaryFile::DialACFBinaryFile(const BinaryMatrixInfo *description)
    : ACFKindFile(description, QStringLiteral("表盘二进制模型参数没有设置"))
{
}

// One offset in the head leads to all three hand tables, so they must stay adjacent and in the
// order hour, minute, second. No entry counts are written: with 12 hour rectangles, the minute
// table simply starts behind the twelfth entry.
void DialACFBinaryFile::WriteBody(IBuffer &buffer)
{
    putHead(buffer, ContentType, m_info.Rect);
    const int background = putPlaceholder(buffer);
    const int border = putBorder(buffer, m_info.Border);
    const int handTables = putPlaceholder(buffer);
    putBytes(buffer, m_info.Delta);

    PatchOffset(buffer, handTables);
    const QList<int> hours = putHandTable(buffer, m_info.HourRects, m_info.HourPages);
    const QList<int> minutes = putHandTable(buffer, m_info.MinuteRects, m_info.MinutePages);
    const QList<int> seconds = putHandTable(buffer, m_info.SecondRects, m_info.SecondPages);
    buffer.PutWord(0);

    PatchAndWriteWords(buffer, background, m_info.Background);
    // The hand images follow in the order of their tables. Each list of positions must go with the
    // pages it was checked against, or the hands would show each other's images.
    WritePages(buffer, hours, nullptr, m_info.HourPages);
    WritePages(buffer, minutes, nullptr, m_info.MinutePages);
    WritePages(buffer, seconds, nullptr, m_info.SecondPages);
    PatchAndWriteWords(buffer, border, m_info.BorderPages);
}

// Timing ---------------------------------------------------------------------

TimingACFBinaryFile::TimingACFBinaryFile(const BinaryMatrixInfo *description)
    : ACFKindFile(description, QStringLiteral("计时二进制模型参数没有设置"))
{
}

// The target date and time go out as a year word and six single bytes, month to second with the
// weekday after the day. The strip's words are written before the digits' although its offset
// field comes later, which is harmless since each block is found by its own offset.
void TimingACFBinaryFile::WriteBody(IBuffer &buffer)
{
    putHead(buffer, ContentType, m_info.Rect);
    const int background = putPlaceholder(buffer);
    const int border = putBorder(buffer, m_info.Border);
    putBytes(buffer, m_info.LabelWidths);
    buffer.PutWord(0);
    buffer.PutWord(m_info.Flags);
    buffer.PutWord(m_info.TargetYear);
    putBytes(buffer, {m_info.TargetMonth, m_info.TargetDay, m_info.TargetWeekDay, m_info.TargetHour,
                      m_info.TargetMinute, m_info.TargetSecond});
    const int digitGlyphs = putDigitTable(buffer, m_info.Digits);
    const int strip = putImageSize(buffer, m_info.StripWidth, m_info.StripHeight);

    PatchAndWriteWords(buffer, background, m_info.Background);
    PatchAndWriteWords(buffer, strip, m_info.Strip);
    PatchAndWriteWords(buffer, digitGlyphs, m_info.Digits.Glyphs);
    PatchAndWriteWords(buffer, border, m_info.BorderPages);
}

// Flash text -----------------------------------------------------------------

DynamicTextACFBinaryFile::DynamicTextACFBinaryFile(const BinaryMatrixInfo *description)
    : ACFKindFile(description, QStringLiteral("炫动字二进制模型参数没有设置"))
{
}

void DynamicTextACFBinaryFile::WriteBody(IBuffer &buffer)
{
    putHead(buffer, ContentType, m_info.Rect);
    const int border = putBorder(buffer, m_info.Border);
    buffer.PutWord(m_info.FrameCount);
    buffer.PutWord(narrowCardWord(m_info.Elements.size(), "Elements"));
    buffer.PutWord(narrowCardWord(m_info.Icons.size(), "Icons"));
    buffer.PutByte(m_info.Speed);
    buffer.PutByte(m_info.StayTime);
    const int elementTable = putPlaceholder(buffer);
    const int iconTable = putPlaceholder(buffer);
    // The script appends its tables, loci and icon pages at the current position, so the head must
    // be finished by now and the border pages must wait until it returns.
    BCFBinaryFile::WriteScript(*this, buffer, m_info, elementTable, iconTable);
    PatchAndWriteWords(buffer, border, m_info.BorderPages);
}

// Temperature ----------------------------------------------------------------

TempretureACFBinaryFile::TempretureACFBinaryFile(const BinaryMatrixInfo *description)
    : ACFKindFile(description, QStringLiteral("温度二进制模型参数没有设置"))
{
}

void TempretureACFBinaryFile::WriteBody(IBuffer &buffer)
{
    putHead(buffer, ContentType, m_info.Rect);
    const int background = putPlaceholder(buffer);
    const int border = putBorder(buffer, m_info.Border);
    // Stored as ten times the value, so 25 goes out as 250. Widening to 64 bits first keeps the
    // product from wrapping before narrowCardWord sees it.
    buffer.PutWord(narrowCardWord(std::int64_t(m_info.Reserved) * 10, "Reserved"));
    buffer.PutWord(m_info.Flags);
    const int digitGlyphs = putDigitTable(buffer, m_info.Digits);
    const int unitImage = putImageSize(buffer, m_info.UnitWidth, m_info.UnitHeight);

    PatchAndWriteWords(buffer, background, m_info.Background);
    PatchAndWriteWords(buffer, unitImage, m_info.UnitImage);
    PatchAndWriteWords(buffer, digitGlyphs, m_info.Digits.Glyphs);
    PatchAndWriteWords(buffer, border, m_info.BorderPages);
}
