#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

// The fuzz targets of pictures and animations through the image maker
// (fuzz/picture_maker_fuzz.cpp, fuzz/gif_maker_fuzz.cpp), linked into this
// suite so that their seed corpora are checked on every run; they abort on a
// broken property.
int fuzzPictureMaker(const std::uint8_t *data, std::size_t size);
int fuzzGifMaker(const std::uint8_t *data, std::size_t size);

TEST(PictureMakerCorpus, EverySeedKeepsTheMakersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_PICTURE_CORPUS), 8, [](const QByteArray &bytes) {
        fuzzPictureMaker(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    });
}

TEST(GifMakerCorpus, EverySeedKeepsTheMakersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_GIF_CORPUS), 8, [](const QByteArray &bytes) {
        fuzzGifMaker(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    });
}
