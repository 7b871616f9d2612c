// Fuzz target of animated GIFs through the image maker. The bytes are an
// animation (a GIF, or anything an image plugin reads as frames) whose frames
// are made at a region's size one by one, as the preview asks for them:
// opening it either fails with the maker's error, or every frame up to the
// count comes out at that size, the count shrinking only to where the data
// breaks off; an error comes from the first frame alone, and going back to
// the first frame gives it again.
// Built by fuzz/build.sh (with fuzz/gif.dict); the seed corpus also runs as a
// test of the program suite.

#include "QvError.h"
#include "uImageMaker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int Width = 16;
constexpr int Height = 8;

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "GIF maker: %s\n", what);
        std::abort();
    }
}

// Frames made before the data broke off, or -1 when the first frame failed.
int makeEveryFrame(PictureFrames &frames, TLedBitmap &first)
{
    int made = 0;
    try {
        for (int frameNo = 1; frameNo <= frames.Count(); ++frameNo) {
            const TLedBitmap frame = frames.Frame(frameNo);
            if (frame.isNull())
                break;
            require(frame.size() == QSize(Width, Height), "a frame made at another size");
            if (frameNo == 1)
                first = frame;
            ++made;
        }
    } catch (const QvError &) {
        require(made == 0, "an error after the first frame");
        return -1;
    }
    return made;
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzGifMaker(const std::uint8_t *data, std::size_t size)
{
    const PictureSource source = PictureSource::FromData(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("animation"));
    std::unique_ptr<PictureFrames> frames;
    try {
        frames = std::make_unique<PictureFrames>(ImageMaker(Width, Height), source, true);
    } catch (const QvError &) {
        return 0;
    }
    const int announced = frames->Count();
    require(announced >= 1, "an animation of no frame");
    require(qint64(announced) * Width * Height <= PictureLimits::MaxAnimationPixels, "more frames than the bound");
    TLedBitmap first;
    const int made = makeEveryFrame(*frames, first);
    if (made < 0)
        return 0;
    require(made == frames->Count() && made <= announced, "the count is not the frames made");
    if (made > 0)
        require(frames->Frame(1).image() == first.image(), "the first frame made again differs");
    return 0;
}

#ifdef QV_FUZZ_ENTRY
#include "FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzGifMaker(data, size);
}
#endif
