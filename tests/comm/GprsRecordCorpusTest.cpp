#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstdint>

// The fuzz target of the GPRS client's record reader
// (fuzz/gprs_record_reader_fuzz.cpp), linked into this suite so that its seed
// corpus is checked on every run; it aborts on a broken property.
int fuzzGprsRecordReader(const std::uint8_t *data, std::size_t size);

TEST(GprsRecordReaderCorpus, EverySeedKeepsTheReadersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_GPRS_CORPUS), 10, [](const QByteArray &bytes) {
        fuzzGprsRecordReader(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
    });
}
