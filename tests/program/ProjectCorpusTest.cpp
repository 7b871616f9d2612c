#include "uCardModelInfo.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>

// The fuzz target of the project reader (fuzz/project_reader_fuzz.cpp), linked
// into this suite so that its seed corpus is checked on every run; it aborts on
// a broken property.
int fuzzProjectReader(const std::uint8_t *data, std::size_t size);

TEST(ProjectReaderCorpus, EverySeedKeepsTheReadersProperties)
{
    const QDir corpus(QStringLiteral(QV_PROJECT_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files);
    ASSERT_GE(seeds.size(), 8) << "corpus missing at " << corpus.path().toStdString();
    for (const QString &seed : seeds) {
        QFile file(corpus.filePath(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(seed.toStdString());
        fuzzProjectReader(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    TCardModelInfoHandler::SetInstance(nullptr);
}
