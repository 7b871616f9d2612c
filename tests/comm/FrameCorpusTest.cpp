#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstdint>

// The fuzz target of the frame reader (fuzz/frame_reader_fuzz.cpp), linked into
// this suite so that its seed corpus is checked on every run; it aborts on a
// broken property.
int fuzzFrameReader(const std::uint8_t *data, std::size_t size);

TEST(FrameReaderCorpus, EverySeedKeepsTheReadersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_FRAME_CORPUS), 10, [](const QByteArray &bytes) {
        fuzzFrameReader(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
    });
}
