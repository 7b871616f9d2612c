/*
 * Verifies the check byte and cuts the bytes after the header into records.
 */
#include "uGprsIdFilterManager.h"

#include "ByteStream.h"

#include <algorithm>

namespace {

bool checkByteMatches(const QByteArray &file)
{
    std::uint8_t sum = 0;
    for (qsizetype i = 1; i < file.size(); ++i)
        sum ^= std::uint8_t(file.at(i));
    return std::uint8_t(file.at(0)) == sum;
}

} // namespace

void TGprsIdFilterManager::LoadFromBytes(const QByteArray &file)
{
    m_filters.clear();
    // The size test comes first because checkByteMatches reads byte 0.
    if (file.size() < HeaderSize || !checkByteMatches(file))
        return;
    ByteReader reader(file, QStringLiteral("GprsFilters.dll"));
    reader.skip(1);
    const std::int64_t stated = reader.i32();
    const std::int64_t held = (file.size() - HeaderSize) / RecordSize;
    // 130 bytes hold (130 − 5) / 60 = 2 records, so a stated 5 gives 2; a negative count gives 0.
    const std::int64_t count = std::clamp<std::int64_t>(stated, 0, held);
    for (std::int64_t i = 0; i < count; ++i)
        m_filters.append(reader.bytes(RecordSize));
}
