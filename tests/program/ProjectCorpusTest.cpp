#include "TestSupport.h"
#include "uCardModelInfo.h"

#include <gtest/gtest.h>

#include <cstdint>

// The fuzz target of the project reader (fuzz/project_reader_fuzz.cpp), linked
// into this suite so that its seed corpus is checked on every run; it aborts on
// a broken property.
int fuzzProjectReader(const std::uint8_t *data, std::size_t size);

TEST(ProjectReaderCorpus, EverySeedKeepsTheReadersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_PROJECT_CORPUS), 8, [](const QByteArray &bytes) {
        fuzzProjectReader(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
    });
    TCardModelInfoHandler::SetInstance(nullptr);
}
