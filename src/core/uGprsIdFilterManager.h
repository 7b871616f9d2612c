#pragma once

#include "Mebibytes.h"

#include <QByteArray>
#include <QList>

// The records of config/GprsFilters.dll, 60 bytes each, kept as they are:
// nothing in the program reads their content.
//
// The file: a check byte (the XOR of every byte after it), the record count
// (signed 32-bit, little-endian), then the records.
class TGprsIdFilterManager
{
public:
    static constexpr int RecordSize = 60;
    static constexpr int HeaderSize = 5;
    // Far above any real list of modems; a larger file is not read.
    static constexpr qint64 MaxFileSize = 16 * MiB;

    const QList<QByteArray> &Filters() const { return m_filters; }
    void Clear() { m_filters.clear(); }
    // Replaces the records with those of the file's bytes; a file shorter than
    // its header or with a wrong check byte gives none. Never more records
    // are read than the file holds, whatever count it states.
    void LoadFromBytes(const QByteArray &file);

private:
    QList<QByteArray> m_filters;
};
