#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

// The fuzz targets of the platform library (fuzz/*_fuzz.cpp), linked into
// this suite so that their seed corpora are checked on every run; each aborts
// on a broken property.
int fuzzFileSetJournal(const std::uint8_t *data, std::size_t size);

TEST(FileSetJournalCorpus, EverySeedKeepsTheReadersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_JOURNAL_CORPUS), 20, [](const QByteArray &bytes) {
        fuzzFileSetJournal(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    });
}
