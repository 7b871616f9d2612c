#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

// The fuzz target of the ".rvf" companion reader (fuzz/rvf_file_fuzz.cpp),
// linked into this suite so that its seed corpus is checked on every run; it
// aborts on a broken property.
int fuzzRvfFile(const std::uint8_t *data, std::size_t size);

TEST(RvfFileCorpus, EverySeedKeepsTheReadersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_RVF_CORPUS), 5, [](const QByteArray &bytes) {
        fuzzRvfFile(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    });
}
