#pragma once

#include "AnsiCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>

// Golden records for the tests, written field by field at the documented
// offsets without the production writers.
namespace ProjectRecords {

// A zero-filled record of a fixed size with little-endian fields at offsets.
class Record
{
public:
    explicit Record(qsizetype size) : m_bytes(size, '\0') {}

    Record &i32(qsizetype offset, std::int32_t value)
    {
        const auto v = std::uint32_t(value);
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Record &u8(qsizetype offset, std::uint8_t value)
    {
        m_bytes[offset] = char(value);
        return *this;
    }
    Record &f32(qsizetype offset, float value)
    {
        return i32(offset, std::bit_cast<std::int32_t>(value));
    }
    Record &f64(qsizetype offset, double value)
    {
        const auto v = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            m_bytes[offset + i] = char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // Code page 936 text, at most `width` bytes.
    Record &ansi(qsizetype offset, qsizetype width, const QString &text)
    {
        const QByteArray encoded = AnsiCodec::encode(text).left(width);
        std::memcpy(m_bytes.data() + offset, encoded.constData(), size_t(encoded.size()));
        return *this;
    }
    Record &bytes(qsizetype offset, const QByteArray &data)
    {
        std::memcpy(m_bytes.data() + offset, data.constData(), size_t(data.size()));
        return *this;
    }

    const QByteArray &data() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

inline QByteArray le32(std::int32_t value)
{
    return Record(4).i32(0, value).data();
}

// The 17-byte flash-border record of regions and programs.
struct FlashBorderFields
{
    std::uint8_t enabled = 0;
    std::int32_t kind = 1, colorIndex = 0, speed = 5, style = 1;

    QByteArray bytes() const
    {
        return Record(17).u8(0, enabled).i32(1, kind).i32(5, colorIndex).i32(9, speed).i32(13, style);
    }
};

// The common 153-byte part of every region record.
struct RegionFields
{
    std::int32_t areaLeft = 0, areaTop = 0, areaRight = 127, areaBottom = 31;
    std::int32_t kind = 0;
    QString name;
    std::int32_t x = 0, y = 0, width = 16, height = 16;
    std::int32_t displayMode = 3, displayStyle = 0, clearMode = 0, speed = 1, stayTime = 0;
    FlashBorderFields border;

    QByteArray bytes() const
    {
        return Record(153)
            .i32(0, areaLeft).i32(4, areaTop).i32(8, areaRight).i32(12, areaBottom)
            .i32(16, kind)
            .ansi(20, 80, name)
            .i32(100, x).i32(104, y).i32(108, width).i32(112, height)
            .i32(116, displayMode).i32(120, displayStyle).i32(124, clearMode).i32(128, speed).i32(132, stayTime)
            .bytes(136, border.bytes());
    }
};

// The record of a stand-in region (ModelTest::FakeRegion): the common part and
// a length-prefixed payload.
inline QByteArray fakeRegionRecord(const RegionFields &fields, const QByteArray &payload = {})
{
    return fields.bytes() + le32(std::int32_t(payload.size())) + payload;
}

// One region entry of a program record: the kind, then the region's record.
struct RegionEntry
{
    std::int32_t kind;
    QByteArray record;
};

// A program record: 138 fixed bytes, then the region entries.
struct ProgramFields
{
    QString name;
    FlashBorderFields border;
    std::int32_t playMode = 0, playLength = 600;
    double startTime = 45000.25, endTime = 45001.25;
    std::int32_t weekDays = 127;
    std::uint8_t backgroundEnabled = 0;
    std::int32_t backgroundStyle = 0, backgroundSpeed = 5;
    QList<RegionEntry> regions;

    QByteArray bytes() const
    {
        QByteArray record = Record(138)
                                .ansi(0, 80, name)
                                .bytes(80, border.bytes())
                                .i32(97, playMode).i32(101, playLength)
                                .f64(105, startTime).f64(113, endTime)
                                .i32(121, weekDays)
                                .u8(125, backgroundEnabled).i32(126, backgroundStyle).i32(130, backgroundSpeed)
                                .i32(134, std::int32_t(regions.size()));
        for (const RegionEntry &entry : regions)
            record += le32(entry.kind) + entry.record;
        return record;
    }
};

// The 622-byte sign record: its own fields; the display settings and the
// connection left zero; of the card facts the model, colour count and grey level.
struct SignFields
{
    QString name;
    std::int32_t width = 128, height = 32;
    std::int32_t colorMode = 0, greyLevel = 0, threshold = 32;
    std::int32_t dotFrequency = 1, lineBlanking = 20, interlaceControl = 0;
    float gamma = 3.0f;
    std::int32_t scanSetIndex = 0;
    QString cardModel = QStringLiteral("M8");
    std::int32_t cardColorCount = 1, cardGreyLevel = 0;

    QByteArray bytes() const
    {
        return Record(622)
            .ansi(0, 80, name)
            .i32(80, width).i32(84, height).i32(88, colorMode).i32(92, greyLevel).i32(96, threshold)
            .i32(100, dotFrequency).i32(104, lineBlanking).i32(108, interlaceControl).f32(112, gamma)
            .i32(165, scanSetIndex)
            .ansi(554, 60, cardModel).i32(614, cardColorCount).i32(618, cardGreyLevel);
    }
};

// A display record: its id, the sign record, the program count and the programs.
struct DisplayFields
{
    std::int32_t id = 0;
    SignFields sign;
    QList<ProgramFields> programs;

    QByteArray bytes() const
    {
        QByteArray record = le32(id) + sign.bytes() + le32(std::int32_t(programs.size()));
        for (const ProgramFields &program : programs)
            record += program.bytes();
        return record;
    }
};

// Sets the two check bytes of a project file: A (offset 1) the XOR of the bytes
// at odd offsets from 3 on, B (offset 2) of those at even offsets from 4 on.
inline QByteArray withCheckBytes(QByteArray file)
{
    char a = 0, b = 0;
    for (qsizetype i = 3; i < file.size(); i += 2)
        a ^= file[i];
    for (qsizetype i = 4; i < file.size(); i += 2)
        b ^= file[i];
    file[1] = a;
    file[2] = b;
    return file;
}

// A whole project file: version 2, the check bytes, the display count and the displays.
inline QByteArray projectFile(const QList<DisplayFields> &displays)
{
    QByteArray file = Record(7).u8(0, 2).i32(3, std::int32_t(displays.size()));
    for (const DisplayFields &display : displays)
        file += display.bytes();
    return withCheckBytes(file);
}

} // namespace ProjectRecords
