/*
 * Turns card models into fixed-size records and wraps them in a masked table behind a two-byte
 * head. The list form of table joins one record per entry, in list order, and hands them on with
 * their number.
 */
#include "CardModelWriter.h"

#include "ByteStream.h"

namespace CardModelWriter {

// The order of the writes is the layout. The name fills 200 bytes, so MaxWidth starts at 200, and
// each run of zeros keeps the fields after it at their offsets.
QByteArray record(const CardModelEntry &e)
{
    ByteWriter w(309);
    w.fixedUtf16(e.Name, 100);
    w.i32(e.MaxWidth);
    w.i32(e.MaxHeight);
    w.i32(e.MaxPixels);
    w.i32(e.ColorCount);
    w.zeros(4);
    w.i32(e.GreyLevels);
    w.zeros(4);
    w.i64(e.MemorySize);
    w.i32(e.MaxPrograms);
    w.i32(e.MaxRegions);
    w.zeros(8);
    w.boolean(e.AllowDynamicBackground);
    w.zeros(2);
    w.boolean(e.AllowFlashText);
    w.i32(e.MaxFlashTexts);
    w.boolean(e.AllowPicture);
    w.i32(e.MaxPictures);
    w.boolean(e.AllowText);
    w.i32(e.MaxTexts);
    w.boolean(e.AllowWatch);
    w.i32(e.MaxWatches);
    w.boolean(e.AllowClock);
    w.i32(e.MaxClocks);
    w.zeros(1);
    w.i32(e.MaxTimings);
    w.zeros(2);
    w.i32(e.MaxTempretures);
    w.zeros(5);
    w.boolean(e.AllowOverlappingRegions); // 296
    w.zeros(4);
    w.boolean(e.BigEndianWords); // 301
    w.zeros(7);
    Q_ASSERT(w.size() == 309);
    return w.take();
}

QByteArray table(const QByteArray &records, std::int32_t count, std::uint8_t key)
{
    ByteWriter body(4 + records.size());
    body.i32(count);
    body.bytes(records);
    QByteArray masked = body.take();
    std::uint8_t check = 0;
    for (char &b : masked) {
        b = char(std::uint8_t(b) ^ key);
        // Taken over the masked bytes, count included but not the key. With count 0 and no
        // records, four equal bytes cancel out and the check is 0.
        check ^= std::uint8_t(b);
    }
    ByteWriter file(2 + masked.size());
    file.u8(key);
    file.u8(check);
    file.bytes(masked);
    return file.take();
}

QByteArray table(const QList<CardModelEntry> &entries, std::uint8_t key)
{
    QByteArray records;
    for (const CardModelEntry &entry : entries)
        records += record(entry);
    return table(records, std::int32_t(entries.size()), key);
}

} // namespace CardModelWriter
