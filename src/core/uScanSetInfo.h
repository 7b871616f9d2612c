#pragma once

#include <QString>

#include <cstdint>

// How the unit boards of a sign are scanned. Signs refer to a scan set by its
// index in the settings store's list; the field names are also the element
// names in configs.xml.
struct TScanSetInfo
{
    QString Name;
    std::int32_t ScanType = 0;     // static, 1/2, 1/4, 1/8 or 1/16 scan
    std::int32_t RowCount = 0;     // rows per scan area
    std::int32_t WindingDigit = 0; // columns per fold
    std::int32_t BitControl = 0;   // option bits of the scan-set dialog
    std::int32_t DecodedMode = 0;  // row decoder mode
    std::int32_t ColorCount = 0;
    bool DefaultTemplate = false;  // the built-in set, which cannot be deleted

    // Named, every other field 0 / false.
    static TScanSetInfo Init(const QString &name);
    static TScanSetInfo Create(const QString &name, std::int32_t scanType, std::int32_t rowCount,
                               std::int32_t windingDigit, std::int32_t bitControl, std::int32_t decodedMode,
                               std::int32_t colorCount, bool defaultTemplate);
    // The built-in set "ScanSetName1": 1/4 scan, 16 rows, folds of 8, bit 15 set.
    static TScanSetInfo defaultSet();

    // Same scanning: Name and DefaultTemplate are not compared.
    bool Equals(const TScanSetInfo &other) const;
};
