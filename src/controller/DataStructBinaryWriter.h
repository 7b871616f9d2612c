#pragma once

#include "IBuffer.h"
#include "uDataStruct.h"

#include <QByteArray>
#include <QString>

// Writes the card records into a buffer at its position, in the buffer's byte
// order, each in the field order the card reads.
class DataStructBinaryWriter
{
public:
    DataStructBinaryWriter() = delete;

    // The offset is written as 0, whatever the record holds: the file writer
    // back-patches it.
    static void WriteBorderPara(IBuffer &buffer, const BORDERPARADCB &border);
    static void WriteShowPara(IBuffer &buffer, const SHOWPARADCB &show);
    static void WriteShowParaEx(IBuffer &buffer, const SHOWPARAEXDCB &showEx);
    static void WriteRectangularPara(IBuffer &buffer, const RECTANGULARPARADCB &rect);
    // Every byte in order (the three letters of a file's tag).
    static void WriteAnsiChars(IBuffer &buffer, const QByteArray &chars);
    static void WriteFixedName(IBuffer &buffer, const QString &name);
    // The low byte of each UTF-16 character, at most 15 of them, stopping
    // after a character 0; the rest zero.
    static TFixedName ToFixedName(const QString &name);
    // The offset is written as 0: the container back-patches it.
    static void WriteFileEntry(IBuffer &buffer, const FILEENTRYPARADCB &entry);
    static void WriteSchedulePara(IBuffer &buffer, const SCHEDULEPARADCB &schedule);
    // The 16 bytes of the range: start and end of a timed schedule, else the seconds.
    static void WriteScheduleRange(IBuffer &buffer, const SCHEDULEPARADCB &schedule);
    static void WriteDateTimeRange(IBuffer &buffer, const DATETIMEPARADCB &start, const DATETIMEPARADCB &end);
    static void WriteDateTimePara(IBuffer &buffer, const DATETIMEPARADCB &dateTime);
    static void WriteElementPara(IBuffer &buffer, const ELEMENTPARADCB &element);
    static void WriteIcoPara(IBuffer &buffer, const ICOPARADCB &icon);
    static void WriteLocusPara(IBuffer &buffer, const LOCUSPARADCB &locus);
};
