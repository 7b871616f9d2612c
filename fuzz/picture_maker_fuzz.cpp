// Fuzz target of pictures through the image maker. The bytes are a picture
// file (any format an image plugin reads, found from its content) made at a
// region's size as a picture item shows it: making it either fails with the
// maker's error or gives one picture of exactly that size, and the same
// bytes give the same picture again.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the program suite.

#include "QvError.h"
#include "uImageMaker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Width = 24;
constexpr int Height = 12;

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "picture maker: %s\n", what);
        std::abort();
    }
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzPictureMaker(const std::uint8_t *data, std::size_t size)
{
    const PictureSource source = PictureSource::FromData(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("picture"));
    const ImageMaker maker(Width, Height);
    TLedBitmap made;
    try {
        made = maker.MakeImage(source);
    } catch (const QvError &) {
        return 0;
    }
    require(made.size() == QSize(Width, Height), "a picture made at another size");
    require(maker.MakeImage(source).image() == made.image(), "the same bytes made another picture");
    return 0;
}

#ifdef QV_FUZZ_ENTRY
#include "FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzPictureMaker(data, size);
}
#endif
