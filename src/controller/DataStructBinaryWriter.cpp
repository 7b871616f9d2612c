/*
 * Turns card records into bytes by putting their fields one after another at the buffer's current
 * position, so the order of the Put calls is the record layout. Larger records are composed from
 * smaller ones: a timed schedule goes through its range to two date-times. Names and reserved
 * arrays are written at full length, which keeps a record's size independent of its content and
 * lets offsets be computed beforehand.
 */
#include "DataStructBinaryWriter.h"

#include <algorithm>

namespace {

void putZeros(IBuffer &buffer, int count)
{
    buffer.PutBytes(QByteArray(count, '\0'), 0, false, count);
}

// N comes from the array type, so a record field goes out whole, trailing zeros included.
template<std::size_t N>
void putBytes(IBuffer &buffer, const std::array<std::uint8_t, N> &bytes)
{
    buffer.PutBytes(QByteArray(reinterpret_cast<const char *>(bytes.data()), N), 0, false, int(N));
}

} // namespace

void DataStructBinaryWriter::WriteBorderPara(IBuffer &buffer, const BORDERPARADCB &border)
{
    buffer.PutInt(0);
    buffer.PutByte(border.Width);
    buffer.PutByte(border.Height);
    buffer.PutByte(border.Speed);
    buffer.PutByte(border.Flags);
}

void DataStructBinaryWriter::WriteShowPara(IBuffer &buffer, const SHOWPARADCB &show)
{
    buffer.PutInt(show.PageOffset);
    buffer.PutByte(show.DisplayMode);
    buffer.PutByte(show.Reserved1);
    buffer.PutByte(show.Speed);
    buffer.PutByte(show.StayTime);
    putBytes(buffer, show.Reserved2);
}

void DataStructBinaryWriter::WriteShowParaEx(IBuffer &buffer, const SHOWPARAEXDCB &showEx)
{
    buffer.PutWord(showEx.UsedWidth);
    buffer.PutWord(showEx.UsedHeight);
    buffer.PutWord(showEx.Reserved1);
    buffer.PutWord(showEx.Reserved2);
}

void DataStructBinaryWriter::WriteRectangularPara(IBuffer &buffer, const RECTANGULARPARADCB &rect)
{
    buffer.PutWord(rect.X);
    buffer.PutWord(rect.Y);
    buffer.PutWord(rect.Width);
    buffer.PutWord(rect.Height);
}

void DataStructBinaryWriter::WriteAnsiChars(IBuffer &buffer, const QByteArray &chars)
{
    buffer.PutBytes(chars, 0, false, int(chars.size()));
}

void DataStructBinaryWriter::WriteFixedName(IBuffer &buffer, const QString &name)
{
    putBytes(buffer, ToFixedName(name));
}

// The array starts zeroed and the last byte is left out of the count, so a name too long is cut
// but still ends in a zero.
TFixedName DataStructBinaryWriter::ToFixedName(const QString &name)
{
    TFixedName fixed{};
    const qsizetype count = std::min<qsizetype>(name.size(), qsizetype(fixed.size()) - 1);
    for (qsizetype i = 0; i < count; ++i) {
        // Characters above 0xFF lose their high byte: U+4E2D is stored as 0x2D.
        fixed[std::size_t(i)] = std::uint8_t(name.at(i).unicode() & 0xFF);
        if (name.at(i).unicode() == 0)
            break;
    }
    return fixed;
}

// Writes a zero placeholder before the name; its four bytes must stay in place for the real offset
// to be patched over them.
void DataStructBinaryWriter::WriteFileEntry(IBuffer &buffer, const FILEENTRYPARADCB &entry)
{
    buffer.PutInt(0);
    putBytes(buffer, entry.Name);
}

void DataStructBinaryWriter::WriteSchedulePara(IBuffer &buffer, const SCHEDULEPARADCB &schedule)
{
    WriteScheduleRange(buffer, schedule);
    buffer.PutWord(schedule.Timed);
    buffer.PutWord(schedule.Reserved);
}

// Both forms fill 16 bytes, so the words that follow sit at the same position: two date-times of 8
// bytes, or 4 bytes of seconds and 12 zeros.
void DataStructBinaryWriter::WriteScheduleRange(IBuffer &buffer, const SCHEDULEPARADCB &schedule)
{
    if (schedule.Timed != 0) {
        WriteDateTimeRange(buffer, schedule.Start, schedule.End);
        return;
    }
    buffer.PutInt(schedule.Seconds);
    putZeros(buffer, 12);
}

void DataStructBinaryWriter::WriteDateTimeRange(IBuffer &buffer, const DATETIMEPARADCB &start,
                                                const DATETIMEPARADCB &end)
{
    WriteDateTimePara(buffer, start);
    WriteDateTimePara(buffer, end);
}

void DataStructBinaryWriter::WriteDateTimePara(IBuffer &buffer, const DATETIMEPARADCB &dateTime)
{
    buffer.PutWord(dateTime.Year);
    buffer.PutByte(dateTime.Month);
    buffer.PutByte(dateTime.Day);
    buffer.PutByte(dateTime.WeekDay);
    buffer.PutByte(dateTime.Hour);
    buffer.PutByte(dateTime.Minute);
    buffer.PutByte(dateTime.Second);
}

// Unlike the border and file-entry offsets, this offset is written as the record holds it, so it
// must be final before the call. The same goes for WriteIcoPara.
void DataStructBinaryWriter::WriteElementPara(IBuffer &buffer, const ELEMENTPARADCB &element)
{
    buffer.PutInt(element.Offset);
    buffer.PutWord(element.LocusCount);
    buffer.PutWord(element.X);
    buffer.PutWord(element.Y);
    buffer.PutWord(element.Icon);
}

void DataStructBinaryWriter::WriteIcoPara(IBuffer &buffer, const ICOPARADCB &icon)
{
    buffer.PutInt(icon.Offset);
    buffer.PutWord(icon.Width);
    buffer.PutWord(icon.Height);
}

void DataStructBinaryWriter::WriteLocusPara(IBuffer &buffer, const LOCUSPARADCB &locus)
{
    buffer.PutWord(locus.Icon);
    // The casts keep the low eight bits, so a step of -1 goes out as 255, its two's complement
    // form.
    buffer.PutByte(std::uint8_t(locus.StepX));
    buffer.PutByte(std::uint8_t(locus.StepY));
    buffer.PutByte(locus.IconSwitch);
    buffer.PutByte(locus.Reserved);
    buffer.PutWord(locus.RepeatCount);
}
