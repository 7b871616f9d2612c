/*
 * Plays animation effects over small pictures and checks how many frames come out and which pixels
 * they show. A test builds an effect with makeEffect, pulls frames through GetOutputBitmap until
 * it returns null or a limit is reached, and often turns a frame into text with frameMask or
 * moveStrip, to compare it with a pattern written in the source. Those text forms identify a pixel
 * by its colour alone, so the pictures need distinct colours. An effect advances with each call,
 * so each check starts from a new one and the order of calls matters.
 */
#include "EffectTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace EffectTest;
using A = AnimateType;

namespace {

// ---- Frame counts -------------------------------------------------------

constexpr int Endless = std::numeric_limits<int>::min();

// The rolling blind's frame count: bands of C lines, B bands; frame n exists
// while Trunc(n / (B / C)) ≤ C, that is while n·C < B·(C + 1).
int rollingBlindFrames(int size)
{
    // The switch falls at 144 pixels, as 143 / 16 is still 8 in integer division. The frame count
    // test covers both sides: a width of 160 gives C = 16 and B = 11, a width of 64 gives C = 7
    // and B = 10.
    const bool large = size / 16 > 8;
    const int c = large ? 16 : size / 10 + 1;
    const int b = large ? size / 16 + 1 : 10;
    // Subtracting 1 before dividing yields the largest n with n·C strictly below B·(C + 1). A size
    // of 6 has C = 1 and B = 10, so (10·2 − 1) / 1 = 19, the frame the golden table marks as last;
    // without the subtraction it would be 20.
    return (b * (c + 1) - 1) / c;
}

// Pairs an effect with its formula, so that one test body can check the whole table at several
// picture sizes.
struct FrameCountCase
{
    AnimateType type;
    // May return Endless, zero or a negative number; the test clamps negatives. Only lambdas
    // without captures convert to this pointer type, so a formula depends on nothing but the size.
    int (*frames)(int w, int h);
};

// The documented frame counts. The moving pages are played as a region with a
// page source that has no further page: the first page is shown until a
// second one is needed (size − 1 frames; the blinking ones add an empty frame
// after each).
const FrameCountCase FrameCounts[] = {
    {A::Animator01, [](int, int) { return Endless; }},
    {A::Animator49, [](int w, int) { return w - 1; }},
    {A::Animator50, [](int w, int) { return w - 1; }},
    {A::Animator51, [](int, int h) { return h - 1; }},
    {A::Animator52, [](int, int h) { return h - 1; }},
    {A::Animator06, [](int w, int) { return w + 1; }},
    {A::Animator07, [](int w, int) { return w + 1; }},
    {A::Animator08, [](int, int h) { return h + 1; }},
    {A::Animator09, [](int, int h) { return h + 1; }},
    {A::Animator10, [](int w, int) { return w / 2 + 1; }},
    {A::Animator11, [](int, int h) { return h / 2 + 1; }},
    {A::Animator12, [](int w, int) { return w / 2 + 1; }},
    {A::Animator13, [](int, int h) { return h / 2 + 1; }},
    {A::Animator14, [](int w, int) { return w / 20 + 1; }},
    {A::Animator15, [](int w, int) { return w / 20 + 1; }},
    {A::Animator16, [](int, int h) { return h / 20 + 1; }},
    {A::Animator17, [](int, int h) { return h / 20 + 1; }},
    {A::Animator18, [](int, int) { return 9; }},
    {A::Animator19, [](int w, int) { return w - 1; }},
    {A::Animator20, [](int w, int) { return w - 1; }},
    {A::Animator21, [](int, int h) { return h - 1; }},
    {A::Animator22, [](int, int h) { return h - 1; }},
    {A::Animator23, [](int w, int h) { return w + h - 2; }},
    {A::Animator24, [](int w, int h) { return w + h - 2; }},
    {A::Animator25, [](int w, int h) { return w / 2 + h - 2; }},
    {A::Animator26, [](int w, int h) { return h + (w + 1) / 2 - 2; }},
    {A::Animator27, [](int w, int h) { return w + h; }},
    {A::Animator28, [](int w, int h) { return w + h; }},
    {A::Animator29, [](int w, int) { return w; }},
    {A::Animator30, [](int, int h) { return h; }},
    {A::Animator31, [](int, int h) { return rollingBlindFrames(h); }},
    {A::Animator32, [](int w, int) { return rollingBlindFrames(w); }},
    {A::Animator33, [](int w, int) { return (w / 10 + 2) / 2; }},
    {A::Animator34, [](int, int) { return 10; }},
    {A::Animator35, [](int w, int h) { return std::max(w, h) / 2; }},
    {A::Animator36, [](int w, int h) { return std::max(w, h) / 2 + 1; }},
    {A::Animator37, [](int w, int h) { return std::max(w, h); }},
    {A::Animator38, [](int w, int h) { return std::min(w, h); }},
    {A::Animator39, [](int w, int h) { return std::max(w, h) / 2; }},
    {A::Animator40, [](int w, int h) { return std::max(w, h) / 3; }},
    {A::Animator41, [](int w, int h) { return std::min(w, h); }},
    {A::Animator42, [](int w, int h) { return std::min(w, h); }},
    {A::Animator43, [](int w, int h) { return std::min(w, h); }},
    {A::Animator44, [](int w, int h) { return std::min(w, h); }},
    {A::Animator45, [](int w, int h) { return std::min(w, h); }},
    {A::Animator46, [](int w, int h) { return std::min(w, h); }},
    {A::Animator47, [](int w, int h) { return std::min(w, h); }},
    {A::Animator48, [](int w, int h) { return std::min(w, h); }},
    {A::Animator888, [](int, int) { return Endless; }},
    {A::Animator889, [](int w, int) { return 2 * (w - 1); }},
    {A::Animator890, [](int w, int) { return 2 * (w - 1); }},
    {A::Animator891, [](int, int h) { return 2 * (h - 1); }},
    {A::Animator892, [](int, int h) { return 2 * (h - 1); }},
};

// Lets gtest print a failing parameter by its effect name instead of its raw bytes. It has to stay
// in the namespace of FrameCountCase, where argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &out, const FrameCountCase &c)
{
    return out << AnimateTypeName(c.type).toStdString();
}

class FrameCount : public ::testing::TestWithParam<FrameCountCase>
{
};

TEST_P(FrameCount, MatchesTheDocumentedFormula)
{
    const FrameCountCase &c = GetParam();
    // The sizes are chosen for their edges: 1 × 1 pushes several formulas to zero or below, 7 × 5
    // exposes the rounding of halves, and 160 × 16 takes the rolling blind into its large branch
    // for the width but not for the height.
    for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(64, 32), QSize(160, 16)}) {
        const int w = size.width(), h = size.height();
        const int documented = c.frames(w, h);
        auto effect = makeEffect(c.type, distinctPicture(w, h), -1, [](int) { return TLedBitmap(); });
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        if (documented == Endless) {
            // An endless effect can only be tested up to a limit, so this one lies above the
            // finite counts of the table at these sizes. For 160 × 16 it is 3·176 + 20 = 548,
            // against 318 for the longest finite move.
            const int limit = 3 * (w + h) + 20;
            EXPECT_EQ(countFrames(*effect, limit), limit);
            continue;
        }
        // Some formulas drop below zero on tiny pictures: Animator25 at 1 × 1 gives 0 + 1 − 2 =
        // −1, which means no frame at all.
        const int expected = std::max(0, documented);
        // The ten extra calls leave room for surplus frames to show up in the count, while still
        // stopping an effect that fails to end.
        EXPECT_EQ(countFrames(*effect, expected + 10), expected);
        EXPECT_EQ(effect->GetOutputBitmap(), nullptr) << "an ended effect stays ended";
    }
}

// Looks at no more than 20 frames, because Animator01 and Animator888 do not end by themselves. An
// effect that finishes sooner leaves the loop at its null frame.
TEST_P(FrameCount, EveryFrameHasThePictureSize)
{
    auto effect = makeEffect(GetParam().type, distinctPicture(7, 5), -1, [](int) { return TLedBitmap(); });
    for (int i = 0; i < 20; ++i) {
        const TLedBitmap *frame = effect->GetOutputBitmap();
        if (!frame)
            break;
        EXPECT_EQ(frame->size(), QSize(7, 5));
    }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, FrameCount, ::testing::ValuesIn(FrameCounts),
                         [](const testing::TestParamInfo<FrameCountCase> &info) {
                             // gtest needs a unique name for each instance, which works here
                             // because an effect type occurs only once in FrameCounts.
                             return AnimateTypeName(info.param.type).toStdString();
                         });

// ---- Golden frame masks on an 8 × 6 picture ----------------------------

// One character per pixel: '#' the picture's own pixel, '.' unlit, a digit the
// picture's pixel of that column in the same row, a letter ('a' = row 0) the
// picture's pixel of that row in the same column, '?' anything else.
std::vector<std::string> frameMask(const TLedBitmap &frame, const TLedBitmap &picture)
{
    std::vector<std::string> rows;
    for (int y = 0; y < frame.height(); ++y) {
        std::string row;
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = frame.pixelArgb(x, y);
            char m = '?';
            // The order of the tests decides which sign wins: unlit first, then the pixel's own
            // place, then the row, then the column. A covered pixel that happens to show its own
            // colour is therefore '#', as in "##111111", where column 1 is repeated to the right
            // and still reads '#' at its own place.
            if (c == Off)
                m = '.';
            else if (c == picture.pixelArgb(x, y))
                m = '#';
            // The condition on m ends the search at the first match and skips it entirely once a
            // sign is found. A digit has room for columns 0 to 9 only, enough for the 8 pixel wide
            // pictures used here.
            for (int sx = 0; m == '?' && sx < picture.width(); ++sx)
                if (c == picture.pixelArgb(sx, y))
                    m = char('0' + sx);
            // Reached without a sign only if the colour does not occur in this row, so letters
            // mark rows that were repeated downwards or upwards: "cccccccc" in row 4 means that
            // row 2 is shown there.
            for (int sy = 0; m == '?' && sy < picture.height(); ++sy)
                if (c == picture.pixelArgb(x, sy))
                    m = char('a' + sy);
            row += m;
        }
        rows.push_back(row);
    }
    return rows;
}

// Tied to the 8 × 6 picture: six rows of eight signs. A test with another picture size can't
// compare against it.
const std::vector<std::string> Whole(6, "########");

// One expected frame of one effect. Several cases may share a type, each being played from the
// start by an effect of its own.
struct GoldenCase
{
    AnimateType type;
    // Counted from 1, so frame 1 is what the first call returns.
    int frame;
    std::vector<std::string> rows; // one row stands for all six
    // Set where the effect must also return null on the next call, which ties the pattern to the
    // end of the animation.
    bool last = false;
};

std::ostream &operator<<(std::ostream &out, const GoldenCase &c)
{
    return out << AnimateTypeName(c.type).toStdString() << " frame " << c.frame;
}

// The frames marked as last agree with the formulas in FrameCounts for w = 8 and h = 6: Animator06
// ends at 8 + 1 = 9, Animator10 at 8 / 2 + 1 = 5 and Animator20 at 8 − 1 = 7. Changing a formula
// there means checking the marks here. Animator36 shows the whole picture from frame 3 but runs to
// frame 5, so its entry carries no mark.
const GoldenCase Goldens[] = {
    {A::Animator06, 1, {"#......."}},
    {A::Animator06, 3, {"###....."}},
    {A::Animator06, 9, Whole, true},
    {A::Animator07, 2, {"......##"}},
    {A::Animator08, 2, {"########", "########", "........", "........", "........", "........"}},
    {A::Animator09, 1, {"........", "........", "........", "........", "........", "########"}},
    {A::Animator09, 7, Whole, true},
    {A::Animator10, 1, {"...##..."}},
    {A::Animator10, 2, {"..####.."}},
    {A::Animator10, 5, Whole, true},
    {A::Animator11, 1, {"........", "........", "########", "########", "........", "........"}},
    {A::Animator11, 4, Whole, true},
    {A::Animator12, 1, {"#......#"}},
    {A::Animator12, 3, {"###..###"}},
    {A::Animator13, 1, {"########", "........", "........", "........", "........", "########"}},
    {A::Animator13, 2, {"########", "########", "........", "........", "########", "########"}},
    {A::Animator14, 1, Whole, true}, // slats of one pixel: open at once
    {A::Animator17, 1, Whole, true},
    {A::Animator18, 1, Whole},
    {A::Animator18, 2, {"........"}},
    {A::Animator18, 9, Whole, true},
    {A::Animator19, 1, {"##111111"}},
    {A::Animator19, 4, {"#####444"}},
    {A::Animator19, 7, Whole, true},
    {A::Animator20, 1, {"7777777#"}},
    {A::Animator20, 7, {"1#######"}, true},
    {A::Animator21, 2, {"########", "########", "########", "cccccccc", "cccccccc", "cccccccc"}},
    {A::Animator22, 1, {"ffffffff", "ffffffff", "ffffffff", "ffffffff", "ffffffff", "########"}},
    {A::Animator29, 3, {".....###", "###.....", ".....###", "###.....", ".....###", "###....."}},
    {A::Animator29, 8, Whole, true},
    {A::Animator30, 2, {".#.#.#.#", ".#.#.#.#", "........", "........", "#.#.#.#.", "#.#.#.#."}},
    {A::Animator30, 6, Whole, true},
    {A::Animator31, 1, {"########", "........", "........", "........", "........", "........"}},
    {A::Animator31, 4, {"########", "########", "########", "########", "........", "........"}},
    {A::Animator31, 19, Whole, true},
    {A::Animator32, 3, {"###....."}},
    {A::Animator32, 19, Whole, true},
    {A::Animator33, 1, Whole, true}, // stripes of width −1 on a one-pixel grid
    {A::Animator36, 1, {"########", "#......#", "#......#", "#......#", "#......#", "########"}},
    {A::Animator36, 2, {"########", "########", "##....##", "##....##", "########", "########"}},
    {A::Animator36, 3, Whole},
};

class GoldenFrame : public ::testing::TestWithParam<GoldenCase>
{
};

// Plays up to the wanted frame and compares the whole mask, so a pixel that is wrong anywhere
// fails the case. Null from playTo means the effect ended too early, and the assertion stops the
// test before the frame is dereferenced.
TEST_P(GoldenFrame, ShowsTheDocumentedPixels)
{
    const GoldenCase &c = GetParam();
    const TLedBitmap picture = distinctPicture(8, 6);
    auto effect = makeEffect(c.type, picture);
    const TLedBitmap *frame = playTo(*effect, c.frame);
    ASSERT_NE(frame, nullptr) << "ended before frame " << c.frame;
    // A single row is repeated six times, for effects whose rows all look alike; a case with six
    // rows is taken as it is.
    const std::vector<std::string> expected = c.rows.size() == 1 ? std::vector<std::string>(6, c.rows[0]) : c.rows;
    EXPECT_EQ(frameMask(*frame, picture), expected);
    if (c.last) {
        EXPECT_EQ(effect->GetOutputBitmap(), nullptr) << "frame " << c.frame << " is the last";
    }
}

// No name generator is given, as several cases share a type and the names would collide; gtest
// numbers them instead.
INSTANTIATE_TEST_SUITE_P(IntegerGeometry, GoldenFrame, ::testing::ValuesIn(Goldens));

// A cover rectangle whose width or height has gone negative must not paint
// its mirror image: each of these last frames shows the whole picture.
struct NegativeExtentCase
{
    AnimateType type;
    int frame;
    // Used only in messages: the cover rectangle as x, y, width, height, for the reader of a
    // failure.
    const char *extent;
};

std::ostream &operator<<(std::ostream &out, const NegativeExtentCase &c)
{
    return out << AnimateTypeName(c.type).toStdString() << " frame " << c.frame << ": " << c.extent;
}

class NegativeExtent : public ::testing::TestWithParam<NegativeExtentCase>
{
};

// The frames picked are the last ones, where the cover has already closed past the middle. The
// picture must be whole there, and the next call must return null.
TEST_P(NegativeExtent, DrawsNothing)
{
    const NegativeExtentCase &c = GetParam();
    const TLedBitmap picture = distinctPicture(8, 6);
    auto effect = makeEffect(c.type, picture);
    const TLedBitmap *frame = playTo(*effect, c.frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frameMask(*frame, picture), Whole) << c.extent;
    EXPECT_EQ(effect->GetOutputBitmap(), nullptr);
}

// The extents follow from a cover that loses one pixel on both sides per frame. Animator12 at
// frame 5 starts at x = 5 with width 8 − 2·5 = −2; Animator13 at frame 4 has height 6 − 2·4 = −2;
// Animator36 at frame 5 shrinks both ways, to −2 and −4.
INSTANTIATE_TEST_SUITE_P(
    Cases, NegativeExtent,
    ::testing::Values(NegativeExtentCase{A::Animator12, 5, "cover (5, 0, -2, 6)"},
                      NegativeExtentCase{A::Animator13, 4, "cover (0, 4, 8, -2)"},
                      NegativeExtentCase{A::Animator36, 5, "cover (5, 5, -2, -4)"}));

// ---- Polygon families ----------------------------------------------------

TEST(ShapeEffects, GrowingShapesEndOnTheWholePicture)
{
    const TLedBitmap picture = distinctPicture(8, 6);
    // Only effects that end belong in this list, because the loop below has no limit and runs
    // until null. Animator38 and Animator40 shrink and are tested separately.
    for (A type : {A::Animator27, A::Animator28, A::Animator35, A::Animator37, A::Animator39, A::Animator41,
                   A::Animator42, A::Animator43, A::Animator44, A::Animator45, A::Animator46, A::Animator47,
                   A::Animator48}) {
        auto effect = makeEffect(type, picture);
        // Holds the latest frame, which is read after the effect has returned null, so the test
        // counts on that bitmap still being there at the end.
        const TLedBitmap *last = nullptr;
        while (const TLedBitmap *frame = effect->GetOutputBitmap())
            last = frame;
        ASSERT_NE(last, nullptr) << AnimateTypeName(type).toStdString();
        EXPECT_EQ(frameMask(*last, picture), Whole) << AnimateTypeName(type).toStdString();
    }
}

TEST(ShapeEffects, CornerCoversStartInTheirCorner)
{
    struct Corner
    {
        // The rectangle and the triangle effect of a corner share the same expectation: on the
        // first frame the named corner is lit and the diagonally opposite one is still dark.
        AnimateType rectangle, triangle;
        QPoint corner, opposite;
    };
    const Corner corners[] = {
        {A::Animator41, A::Animator45, {0, 5}, {7, 0}}, // lower left
        {A::Animator42, A::Animator46, {0, 0}, {7, 5}}, // upper left
        {A::Animator43, A::Animator47, {7, 5}, {0, 0}}, // lower right
        {A::Animator44, A::Animator48, {7, 0}, {0, 5}}, // upper right
    };
    const TLedBitmap picture = distinctPicture(8, 6);
    for (const Corner &c : corners) {
        for (A type : {c.rectangle, c.triangle}) {
            auto effect = makeEffect(type, picture);
            const TLedBitmap *frame = effect->GetOutputBitmap();
            ASSERT_NE(frame, nullptr);
            const std::vector<std::string> mask = frameMask(*frame, picture);
            // A mask is indexed by row first, so y comes before x: lower left {0, 5} is
            // mask[5][0].
            EXPECT_EQ(mask[c.corner.y()][c.corner.x()], '#') << AnimateTypeName(type).toStdString();
            EXPECT_EQ(mask[c.opposite.y()][c.opposite.x()], '.') << AnimateTypeName(type).toStdString();
        }
    }
}

TEST(ShapeEffects, ShrinkingShapesStartFromTheWholeBorder)
{
    const TLedBitmap picture = distinctPicture(8, 6);
    for (A type : {A::Animator38, A::Animator40}) {
        auto effect = makeEffect(type, picture);
        const TLedBitmap *frame = effect->GetOutputBitmap();
        ASSERT_NE(frame, nullptr);
        const std::vector<std::string> mask = frameMask(*frame, picture);
        EXPECT_EQ(mask[0][0], '#') << AnimateTypeName(type).toStdString();
        // Row 3, column 4 is the middle of an 8 × 6 picture (w / 2, h / 2), the part a shape
        // shrinking from the border reaches late.
        EXPECT_EQ(mask[3][4], '.') << AnimateTypeName(type).toStdString();
    }
}

// ---- Immediate display and inverse blink ---------------------------------

TEST(Immediate, ShowsEachPageAndAnEmptyFrameForAMissingOne)
{
    const TLedBitmap picture = distinctPicture(8, 6);
    const TLedBitmap page = distinctPicture(8, 6, 1);
    int calls = 0;
    // The first request delivers the page, later ones an empty bitmap. The start picture differs
    // from the page, so a first frame that showed it would not give a whole mask.
    auto effect = makeEffect(A::Animator01, picture, -1, [&](int) { return ++calls == 1 ? page : TLedBitmap(); });
    const TLedBitmap *frame = effect->GetOutputBitmap();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frameMask(*frame, page), Whole);
    frame = effect->GetOutputBitmap();
    ASSERT_NE(frame, nullptr);
    // A source that has nothing to offer gives an unlit frame and not null: the effect goes on and
    // may ask again.
    EXPECT_EQ(frameMask(*frame, page), std::vector<std::string>(6, "........"));
}

// Having no source at all is a different case from a source that returns an empty bitmap: here the
// very first call gives null.
TEST(Immediate, EndsAtOnceWithoutAPageSource)
{
    auto effect = makeEffect(A::Animator01, distinctPicture(8, 6));
    EXPECT_EQ(effect->GetOutputBitmap(), nullptr);
}

TEST(InverseBlink, RecoloursOddFramesAndReturnsThePictureOnEvenOnes)
{
    // The two arrays are matched by index: unlit turns yellow, red turns green, both greens turn
    // red, and blue and the near-black colour turn black.
    const QRgb colours[] = {Off, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(1, 2, 3)};
    const QRgb inverted[] = {qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 0),
                             qRgb(0, 0, 0)};
    TLedBitmap picture(6, 1);
    for (int x = 0; x < 6; ++x)
        picture.image().setPixel(x, 0, colours[x]);
    auto effect = makeEffect(A::Animator34, picture);

    const TLedBitmap *odd = effect->GetOutputBitmap();
    ASSERT_NE(odd, nullptr);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(odd->pixelArgb(x, 0), inverted[x]) << "pixel " << x;
    const TLedBitmap *even = effect->GetOutputBitmap();
    ASSERT_NE(even, nullptr);
    // Compares the pointers: the recoloured frame and the picture must be two separate bitmaps, so
    // that recolouring never touches the original.
    EXPECT_NE(even, odd);
    // Equal cache keys mean that both QImages share the same pixel data, which a repainted copy
    // with equal colours would not.
    EXPECT_EQ(even->image().cacheKey(), picture.image().cacheKey()) << "the start picture itself";
}

// ---- Moving pages --------------------------------------------------------

// Pages told apart by colour: 'a' + 4 × page + the page's column (rows for a
// vertical move) along the first row (column) of the frame, '.' unlit; '?'
// when a pixel does not come from the same row (column) of a page.
std::string moveStrip(const TLedBitmap &frame, const QList<TLedBitmap> &pages, bool vertical)
{
    // Page 0 yields a to d, page 1 e to h and page 2 i to l. Column 1 of page 1 is 'a' + 4·1 + 1 =
    // 'f'.
    std::string strip;
    const int length = vertical ? frame.height() : frame.width();
    for (int i = 0; i < length; ++i) {
        char token = '?';
        const QRgb c = frame.pixelArgb(vertical ? 0 : i, vertical ? i : 0);
        if (c == Off)
            token = '.';
        for (int k = 0; k < pages.size() && token == '?'; ++k) {
            // The fixed 4 is the length of a page along the move. Pages must be 4 pixels long in
            // that direction, or the letters of neighbouring pages would overlap or miss pixels.
            for (int s = 0; s < 4 && token == '?'; ++s)
                if (c == pages[k].pixelArgb(vertical ? 0 : s, vertical ? s : 0))
                    token = char('a' + 4 * k + s);
        }
        strip += token;
    }
    return strip;
}

// Supplies the pages of a move and records the requests. The function from source() keeps a
// pointer to this object, so the script must outlive the effect; the tests declare it first for
// that reason.
struct ScriptedPages
{
    QList<TLedBitmap> pages;
    // Counts every request, including those answered with an empty bitmap.
    int calls = 0;
    QList<int> tags;

    explicit ScriptedPages(QSize size)
    {
        for (int k = 0; k < 3; ++k)
            pages << distinctPicture(size.width(), size.height(), k);
    }
    // Pages 1 and 2, then no further page.
    Effect::TGetNextImageEvent source()
    {
        return [this](int tag) {
            tags << tag;
            ++calls;
            // The counter is raised before it is used, so page 0 is never handed out; the tests
            // pass it as the start picture. Requests 1 and 2 get pages 1 and 2, and from request 3
            // on the result is empty.
            return calls < pages.size() ? pages[calls] : TLedBitmap();
        };
    }
};

// Collects one strip per frame until the effect ends. The limit keeps an endless move from hanging
// the test and lets a caller look at the first frames only.
std::vector<std::string> playStrips(Effect &effect, const QList<TLedBitmap> &pages, bool vertical, int limit = 40)
{
    std::vector<std::string> strips;
    while (int(strips.size()) < limit) {
        const TLedBitmap *frame = effect.GetOutputBitmap();
        if (!frame)
            break;
        strips.push_back(moveStrip(*frame, pages, vertical));
    }
    return strips;
}

// The first frame already shows two columns, so page 0 is in place after 4 − 1 = 3 frames. Pages 1
// and 2 then need 4 frames each, which makes 11, ending with page 2 in full view.
const std::vector<std::string> RegionMoveRight = {"cd..", "bcd.", "abcd", "habc", "ghab", "fgha",
                                                  "efgh", "lefg", "klef", "jkle", "ijkl"};

TEST(ConsecutiveMove, RegionPagesFollowEachOtherUntilThereIsNoFurtherPage)
{
    ScriptedPages script({4, 2});
    auto effect = makeEffect(A::Animator49, script.pages[0], -1, script.source());
    EXPECT_EQ(playStrips(*effect, script.pages, false), RegionMoveRight);
    // Two requests bring pages and the third finds none, which ends the move. The tag in each
    // request is the −1 given to makeEffect.
    EXPECT_EQ(script.calls, 3);
    EXPECT_EQ(script.tags, QList<int>({-1, -1, -1}));
    EXPECT_EQ(effect->GetOutputBitmap(), nullptr);
}

// moveStrip reads only the first row of a sideways move, so this test looks at row 1 directly.
TEST(ConsecutiveMove, EveryRowMovesAlike)
{
    ScriptedPages script({4, 2});
    auto effect = makeEffect(A::Animator49, script.pages[0], -1, script.source());
    const TLedBitmap *frame = playTo(*effect, 6);
    ASSERT_NE(frame, nullptr);
    // Frame 6, "fgha": row 1 shows row 1 of the same pages.
    EXPECT_EQ(frame->pixelArgb(0, 1), script.pages[1].pixelArgb(1, 1));
    EXPECT_EQ(frame->pixelArgb(3, 1), script.pages[0].pixelArgb(0, 1));
}

TEST(ConsecutiveMove, OtherDirectionsMirrorTheMove)
{
    // The mirror image of the move to the right: the page enters at the far end with its first
    // columns, and 'e', the first column of page 1, follows once page 0 is complete.
    const std::vector<std::string> firstFrames = {"..ab", ".abc", "abcd", "bcde"};
    {
        ScriptedPages script({4, 2});
        auto effect = makeEffect(A::Animator50, script.pages[0], -1, script.source());
        EXPECT_EQ(playStrips(*effect, script.pages, false, 4), firstFrames) << "right to left";
    }
    {
        // Width and height are swapped so that the page is 4 pixels long in the direction of the
        // move, as moveStrip expects.
        ScriptedPages script({2, 4});
        auto effect = makeEffect(A::Animator52, script.pages[0], -1, script.source());
        EXPECT_EQ(playStrips(*effect, script.pages, true, 4), firstFrames) << "bottom to top";
    }
}

TEST(ConsecutiveMove, BlinkingMoveShowsAnEmptyFrameBetweenSteps)
{
    ScriptedPages script({4, 2});
    auto effect = makeEffect(A::Animator889, script.pages[0], -1, script.source());
    std::vector<std::string> expected;
    // Each of the 11 steps is followed by an unlit frame, the last one too, giving 22 frames, well
    // below the default limit of playStrips.
    for (const std::string &step : RegionMoveRight) {
        expected.push_back(step);
        expected.push_back("....");
    }
    EXPECT_EQ(playStrips(*effect, script.pages, false), expected);
}

TEST(ConsecutiveMove, BorderSideWithoutPageSourceScrollsItsStripEndlessly)
{
    const QList<TLedBitmap> pages = {distinctPicture(4, 2)};
    auto effect = makeEffect(A::Animator49, pages[0], 0);
    // Without a source the strip wraps round on itself: column 3 leaves on the right and returns
    // on the left. The first frame is already one step on, and the fourth is back at the start, so
    // 12 frames make three rounds.
    const std::vector<std::string> cycle = {"dabc", "cdab", "bcda", "abcd"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(playStrips(*effect, pages, false, 12), expected);
}

// With a source present the strip doesn't fall back on scrolling its own picture: an empty answer
// ends it before the first frame, whereas a region would still bring in its first page.
TEST(ConsecutiveMove, BorderSideEndsAtOnceWhenThePageSourceHasNone)
{
    auto effect = makeEffect(A::Animator49, distinctPicture(4, 2), 1, [](int) { return TLedBitmap(); });
    EXPECT_EQ(effect->GetOutputBitmap(), nullptr);
}

} // namespace
