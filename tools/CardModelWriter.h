#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// Writes card-model tables in the form the program reads (config/CardModels.dll).
// The build uses it to make the shipped table from a readable list; tests use
// it to make tables of their own.

// One card model as the file stores it.
struct CardModelEntry
{
    QString Name; // at most 100 UTF-16 code units
    std::int32_t MaxWidth = 0;
    std::int32_t MaxHeight = 0;
    std::int32_t MaxPixels = 0;
    std::int32_t ColorCount = 0;  // 1 single, 2 double, 3 full colour
    std::int32_t GreyLevels = 0;  // 32, 256, or 0 for none
    std::int64_t MemorySize = 0;  // KB
    std::int32_t MaxPrograms = 0;
    std::int32_t MaxRegions = 0;
    bool AllowDynamicBackground = false;
    bool AllowFlashText = false;
    std::int32_t MaxFlashTexts = 0;
    bool AllowPicture = false;
    std::int32_t MaxPictures = 0;
    bool AllowText = false;
    std::int32_t MaxTexts = 0;
    bool AllowWatch = false;
    std::int32_t MaxWatches = 0;
    bool AllowClock = false;
    std::int32_t MaxClocks = 0;
    std::int32_t MaxTimings = 0;
    std::int32_t MaxTempretures = 0;
    bool AllowOverlappingRegions = false;
    bool BigEndianWords = false;
};

namespace CardModelWriter {

// The 309-byte record, unmasked.
QByteArray record(const CardModelEntry &entry);
// The table file around `records` (unmasked, concatenated): key, check byte,
// `count` and the records, masked with `key`. The count is written as given,
// so that tests can make tables that lie about it.
QByteArray table(const QByteArray &records, std::int32_t count, std::uint8_t key);
QByteArray table(const QList<CardModelEntry> &entries, std::uint8_t key);

} // namespace CardModelWriter
