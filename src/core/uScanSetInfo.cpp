/*
 * Builds scan-set records and compares them by the six numbers that describe the scanning.
 */
#include "uScanSetInfo.h"

TScanSetInfo TScanSetInfo::Init(const QString &name)
{
    TScanSetInfo info;
    info.Name = name;
    return info;
}

TScanSetInfo TScanSetInfo::Create(const QString &name, std::int32_t scanType, std::int32_t rowCount,
                                  std::int32_t windingDigit, std::int32_t bitControl, std::int32_t decodedMode,
                                  std::int32_t colorCount, bool defaultTemplate)
{
    // The values fill the struct in its declaration order. Six neighbours share one type, so
    // reordering the fields in the header would swap values without a compile error.
    return {name, scanType, rowCount, windingDigit, bitControl, decodedMode, colorCount, defaultTemplate};
}

TScanSetInfo TScanSetInfo::defaultSet()
{
    return Create(QStringLiteral("ScanSetName1"), 4, 16, 8, 0x8000, 0, 1, true);
}

bool TScanSetInfo::Equals(const TScanSetInfo &other) const
{
    return ScanType == other.ScanType && RowCount == other.RowCount && WindingDigit == other.WindingDigit
        && BitControl == other.BitControl && DecodedMode == other.DecodedMode && ColorCount == other.ColorCount;
}
