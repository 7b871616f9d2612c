/*
 * Checks the flash-text effects as scripts and as the frames played from them. An effect turns
 * each glyph into icons in Frames and a ScriptElement: the element holds the first frame's place
 * and icon, and each of its Loci holds the step and icon of one later frame. Some tests build an
 * effect through GetEffectsManager from a region's text and style; others set CharIndex and call
 * MakeCharBinary with an artificial glyph to check exact sizes and steps. The last tests cover the
 * region's preview frames and the manager's names and errors.
 */
#include "CardEffectTestSupport.h"

#include "uDominoEffect.h"
#include "uEffectsManager.h"
#include "uExcursionEffect.h"
#include "uFlashBulbEffect.h"
#include "uHeartBeatEffect.h"
#include "uRollOverEffect.h"
#include "uSpringEffect.h"
#include "uWaltzEffect.h"

using namespace CardEffectTest;
using TestSupport::errorOf;

namespace {

constexpr QRgb Yellow = 0xFFFFFF00;

// Expected figures of one effect. The style is the number that selects the effect, and the name
// must match the one the program gives for that number.
struct EffectCase
{
    const char *name;
    int style;
    // Frames for one and for three characters; icons per character.
    int framesOfOne;
    // Comparing one with three characters shows how far apart they start: RadioWave plays them one
    // after another (3 × 4 = 12), Spring starts each one frame later (5 + 2 = 7), and Domino two
    // frames later (13 + 2 × 2 = 17).
    int framesOfThree;
    // Icons are not shared, so with n icons each, the first icon of character i (from 0) is i × n.
    int iconsPerCharacter;
    // Characters after the first wait hidden for their turn.
    bool waits;
};

const EffectCase Effects[] = {
    {"HeartBeat", 0, 2, 2, 2, false},   {"Waltz", 1, 20, 20, 10, false},   {"Excursion", 2, 10, 10, 10, false},
    {"RadioWave", 3, 4, 12, 4, true},   {"FlashBulb", 4, 6, 18, 6, true},  {"Spring", 5, 5, 7, 5, true},
    {"RollOver", 6, 20, 22, 20, true},  {"Domino", 7, 13, 17, 13, false},
};

std::unique_ptr<DynamicTextEffectBase> madeEffect(const TFlashTextRegionInfo &region)
{
    return GetEffectsManager().MakeTextEffect(region);
}

// Steps are relative: each one moves the character from where the frame before left it.
QList<QPoint> stepsOf(const ScriptElement &element)
{
    QList<QPoint> steps;
    for (const ScriptLocus &locus : element.Loci)
        steps.append(QPoint(locus.StepX, locus.StepY));
    return steps;
}

// An image without pixels passes too, so a test that could meet one has to check the size as well.
bool allPixels(const TLedBitmap &image, QRgb argb)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelArgb(x, y) != argb)
                return false;
    return true;
}

} // namespace

TEST(FlashTextEffects, FrameCountsIconsAndElementsOfEveryEffect)
{
    // The places and widths expected below depend on the font's glyph sizes, so its presence is
    // checked first.
    TestSupport::expectPinnedFontAvailable();
    for (const EffectCase &c : Effects) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DynamicTextEffectTypeName(c.style), QString::fromLatin1(c.name));
        // The region is a temporary that lives until the end of this statement, long enough for
        // FrameCount to be read. Below, it is a variable declared before the effect, so it
        // outlives it.
        EXPECT_EQ(madeEffect(*flashText("A", c.style))->FrameCount, c.framesOfOne);

        auto region = flashText("ABC", c.style);
        const auto effect = madeEffect(*region);
        ASSERT_EQ(effect->FrameCount, c.framesOfThree);
        ASSERT_EQ(effect->Elements.size(), 3);
        EXPECT_EQ(effect->Frames.size(), 3 * c.iconsPerCharacter);
        for (qsizetype i = 0; i < 3; ++i) {
            // The text is centred: (64 − 24) / 2 = 20 and (32 − 16) / 2 = 8, so the three
            // characters start at x = 20, 28 and 36.
            const ScriptElement &element = effect->Elements.at(i);
            // Each element covers the whole cycle, including the frames in which its character
            // waits or has finished.
            EXPECT_EQ(element.frameCount(), c.framesOfThree) << "character " << i + 1;
            // HeartBeat ends its cycle on the shrunk glyph; every other effect
            // ends on the glyph, back at its place.
            if (c.style != 0) {
                EXPECT_EQ(wayOf(element), QPoint(0, 0)) << "character " << i + 1;
            }
            // "ABC" is 24 pixels wide on a 64 × 32 area.
            EXPECT_EQ(QPoint(element.X, element.Y), QPoint(20 + 8 * int(i), 8));
        }
        EXPECT_EQ(effect->Elements.at(0).Icon, 0) << "the first character never waits";
        // A waiting character starts with no icon; otherwise it shows its own first icon, which
        // follows those of the first character.
        EXPECT_EQ(effect->Elements.at(1).Icon, c.waits ? ScriptLocus::NoIcon : c.iconsPerCharacter);
        for (const TLedBitmap &icon : effect->Frames)
            EXPECT_FALSE(icon.isNull());
    }
}

TEST(FlashTextEffects, AnEmptyTextShowsOneBlankFrame)
{
    for (const EffectCase &c : Effects) {
        SCOPED_TRACE(c.name);
        auto region = flashText(QString(), c.style);
        const auto effect = GetEffectsManager().CreateTextEffect(*region, c.style);
        int frames = 0;
        // GetFrameBitmap counts frames from 1 and returns the total through its second argument,
        // so frame 2 of a one-frame effect is past the end and comes back null.
        const TLedBitmap first = effect->GetFrameBitmap(1, frames);
        EXPECT_EQ(frames, 1);
        EXPECT_TRUE(effect->Elements.isEmpty());
        ASSERT_EQ(first.size(), QSize(64, 32));
        EXPECT_TRUE(allPixels(first, Unlit));
        EXPECT_TRUE(effect->GetFrameBitmap(2, frames).isNull());
    }
}

TEST(FlashTextEffects, CharactersWaitHiddenForTheirTurn)
{
    auto region = flashText("ABC", 3);
    const auto radio = madeEffect(*region);
    // The third character's disc comes at card frame 8.
    const ScriptElement &third = radio->Elements.at(2);
    for (int locus = 0; locus < 7; ++locus)
        EXPECT_EQ(third.Loci.at(locus).Icon, ScriptLocus::NoIcon) << locus;
    // Locus i describes frame i + 1, as frame 0 is the element itself. The third character starts
    // after 2 × 4 frames, so locus 7 brings its first icon, number 2 × 4 = 8.
    EXPECT_TRUE(third.Loci.at(7).IconSwitch);
    EXPECT_EQ(third.Loci.at(7).Icon, 8);

    region->DisplayInfo().SetDisplayStyle(7);
    const auto domino = madeEffect(*region);
    // Dominoes stand upright (their first icon) until they rock, two frames apart.
    const ScriptElement &second = domino->Elements.at(1);
    // The icons of the second domino are 13 to 25. It shows 13 in frames 0 and 1, starts its own
    // cycle with 13 in frame 2 and goes on to 14 in frame 3.
    EXPECT_EQ(second.Icon, 13);
    EXPECT_FALSE(second.Loci.at(0).IconSwitch);
    EXPECT_EQ(second.Loci.at(1).Icon, 13);
    EXPECT_EQ(second.Loci.at(2).Icon, 14);
}

TEST(HeartBeat, AGlyphOnePixelWideKeepsItsWidth)
{
    const struct
    {
        QSize glyph, shrunk;
        // The step keeps the shrunk glyph centred: half the lost size, cut to whole pixels. For 5
        // × 7 shrunk to 3 × 4 it is (2 / 2, 3 / 2) = (1, 1).
        QPoint step;
    } cases[] = {{{1, 6}, {1, 3}, {0, 1}}, {{5, 7}, {3, 4}, {1, 1}}, {{8, 16}, {4, 8}, {2, 4}}};
    for (const auto &c : cases) {
        auto region = flashText("A", 0);
        HeartBeatEffect effect(*region);
        // CharIndex counts characters from 1 and is set before MakeCharBinary, which names the
        // character by it in its error message.
        effect.CharIndex = 1;
        effect.MakeCharBinary(glyphOf(c.glyph.width(), c.glyph.height()), 10, 4);
        ASSERT_EQ(effect.Frames.size(), 2);
        EXPECT_EQ(effect.Frames.at(1).size(), c.shrunk);
        const ScriptElement &element = effect.Elements.at(0);
        EXPECT_EQ(QPoint(element.X, element.Y), QPoint(10, 4));
        ASSERT_EQ(element.Loci.size(), 1);
        EXPECT_EQ(stepsOf(element), QList<QPoint>{c.step});
        EXPECT_EQ(element.Loci.at(0).Icon, 1);
    }
}

// Truncation toward zero, not floor: −Trunc(−1.6) is 1 where floor would give 2.
TEST(Waltz, WidthChangesOfTheTable)
{
    EXPECT_EQ(WaltzEffect::WidthChange(1, 2), 1);
    EXPECT_EQ(WaltzEffect::WidthChange(1, 5), 1);
    EXPECT_EQ(WaltzEffect::WidthChange(1, 6), 0);
    // The change is added to the glyph's width: icons 5 and 6 of a glyph 10 wide are 10 − 8 = 2
    // wide, and icon 10 is back at full width.
    const QList<int> ten{-2, -4, -6, -8, -8, -6, -4, -2, 0};
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(WaltzEffect::WidthChange(10, i), ten.at(i - 2)) << i;
}

// A glyph one pixel wide is two wide at card icon 2, and (1 − 2) div 2 is 0
// (an arithmetic shift would give −1).
TEST(Waltz, AGlyphOnePixelWideWidensWithoutMoving)
{
    auto region = flashText("A", 1);
    WaltzEffect effect(*region);
    effect.CharIndex = 1;
    effect.MakeCharBinary(glyphOf(1, 4), 0, 0);
    EXPECT_EQ(effect.Frames.at(1).size(), QSize(2, 4));
    for (const QPoint &step : stepsOf(effect.Elements.at(0)))
        EXPECT_EQ(step, QPoint(0, 0));
}

// Icons 14, 11, 8, 5, 2, 3, 6, 9, 12, 14 wide, then 12 … 14 back: each step
// is half the change from the icon before, (previous − this) div 2, and the
// second half undoes the first, so the character ends at its place.
TEST(Waltz, EachStepIsHalfTheChangeOfTheIconsWidth)
{
    auto region = flashText("A", 1);
    WaltzEffect effect(*region);
    effect.CharIndex = 1;
    effect.MakeCharBinary(glyphOf(14, 4), 0, 0);
    QList<int> widths;
    for (const TLedBitmap &icon : effect.Frames)
        widths.append(icon.width());
    EXPECT_EQ(widths, QList<int>({14, 11, 8, 5, 2, 3, 6, 9, 12, 14}));
    QList<int> steps;
    for (const QPoint &step : stepsOf(effect.Elements.at(0)))
        steps.append(step.x());
    // From 14 to 11 the step is 3 div 2 = 1, and from 2 to 3 it is −1 div 2 = 0. Each run of nine
    // steps adds up to 4 − 4 = 0, and the last 0 holds the character in place for the twentieth
    // frame.
    EXPECT_EQ(steps, QList<int>({1, 1, 1, 1, 0, -1, -1, -1, -1, 1, 1, 1, 1, 0, -1, -1, -1, -1, 0}));
}

TEST(RollOver, HeightChangesOfTheTable)
{
    // h = 7 for k = 2 … 19, then h = 1 where truncation and floor differ.
    const QList<int> seven{0, -2, -3, -5, -5, -4, -2, -1, 0, 0, 0, -2, -3, -5, -5, -4, -2, -1};
    for (int k = 2; k <= 19; ++k)
        EXPECT_EQ(RollOverEffect::HeightChange(7, k), seven.at(k - 2)) << k;
    // Numbers 0 and 1 lie outside the table and leave the height as it is.
    EXPECT_EQ(RollOverEffect::HeightChange(7, 0), 0);
    EXPECT_EQ(RollOverEffect::HeightChange(7, 1), 0);
    EXPECT_EQ(RollOverEffect::HeightChange(1, 2), 1);
    EXPECT_EQ(RollOverEffect::HeightChange(1, 11), 1);
}

TEST(RollOver, IconsFiveAndFifteenAreTwoPixelsHigh)
{
    const struct
    {
        int height;
        QList<int> heights;
        // Steps are differences of centred places, (height − icon height) div 2, not halves of
        // each change. For height 7, icons of 3, 5 and 6 sit at 2, 1 and 0, so both steps are −1;
        // halving the change from 5 to 6 would give 0 and let the character drift.
        QList<int> steps;
    } cases[] = {
        {7,
         {7, 7, 5, 4, 2, 2, 3, 5, 6, 7, 7, 7, 5, 4, 2, 2, 3, 5, 6, 7},
         {0, 1, 0, 1, 0, 0, -1, -1, 0, 0, 0, 1, 0, 1, 0, 0, -1, -1, 0}},
        // (1 − 2) div 2 is 0: a glyph one pixel high never moves.
        {1,
         {1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        auto region = flashText("A", 6);
        RollOverEffect effect(*region);
        effect.CharIndex = 1;
        effect.MakeCharBinary(glyphOf(3, c.height), 0, 0);
        QList<int> heights;
        for (const TLedBitmap &icon : effect.Frames)
            heights.append(icon.height());
        EXPECT_EQ(heights, c.heights);
        // Icons 5 and 15 are two pixels high for both glyphs, though one is 7 high and the other
        // only 1.
        EXPECT_EQ(heights.at(4), 2);
        EXPECT_EQ(heights.at(14), 2);
        QList<int> steps;
        for (const QPoint &step : stepsOf(effect.Elements.at(0)))
            steps.append(step.y());
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(RollOver, TheMiddleIconsAreUpsideDown)
{
    auto region = flashText("A", 6);
    RollOverEffect effect(*region);
    effect.CharIndex = 1;
    TLedBitmap glyph = glyphOf(2, 4);
    // The unlit pixel lies off the middle on purpose: turned upside down it moves from (1, 0) to
    // (1, 3), while a half turn would put it at (0, 3).
    glyph.image().setPixel(1, 0, Unlit);
    effect.MakeCharBinary(glyph, 0, 0);
    // Icon 10 (k = 10) is the glyph upside down at full height; icon 20 upright.
    EXPECT_EQ(effect.Frames.at(9).pixelArgb(1, 3), Unlit);
    EXPECT_EQ(effect.Frames.at(9).pixelArgb(1, 0), Red);
    EXPECT_EQ(effect.Frames.at(19).pixelArgb(1, 0), Unlit);
}

TEST(Spring, StretchesThreeTwoAndOneAndAHalfTimes)
{
    auto region = flashText("A", 5);
    SpringEffect effect(*region);
    effect.CharIndex = 1;
    effect.MakeCharBinary(glyphOf(2, 15), 0, 0);
    QList<int> heights;
    for (const TLedBitmap &icon : effect.Frames)
        heights.append(icon.height());
    // 15 × 1.5 is 22.5, cut to 22. The steps below are the differences of the centred places, such
    // as −7 − (−15) = 8, and they add up to 0.
    EXPECT_EQ(heights, QList<int>({15, 45, 30, 22, 15}));
    // Centred at 0, −15, −7, −3, 0.
    EXPECT_EQ(stepsOf(effect.Elements.at(0)), QList<QPoint>({{0, -15}, {0, 8}, {0, 4}, {0, 3}}));
}

TEST(Spring, AStepTheCardCannotMakeIsABuildError)
{
    auto region = flashText("A", 5);
    SpringEffect effect(*region);
    effect.CharIndex = 1;
    // The second icon is 3 × 200 = 600 high, so centring it needs (200 − 600) / 2 = −200 in one
    // frame. Steps must fit −128 to 127, and the build fails with a message naming the character
    // instead of cutting the step.
    EXPECT_EQ(errorOf([&] { effect.MakeCharBinary(glyphOf(2, 200), 0, 0); }),
              QStringLiteral("第1个字符在一帧内要移动-200像素，控制卡每帧只能移动-128到127像素。"));
}

TEST(Domino, RocksFifteenThirtyFortyFiveDegrees)
{
    const QList<float> angles{0, 0, 15, 30, 45, 30, 15, 0, -15, -30, -45, -30, -15};
    for (int k = 0; k < DominoEffect::Cycle; ++k)
        EXPECT_EQ(DominoEffect::Angle(k), angles.at(k)) << k;
    auto region = flashText("AB", 7);
    DominoEffect effect(*region);
    // No icons were made for a first character here, so those of character 2 start at index 0 of
    // Frames.
    effect.CharIndex = 2;
    effect.MakeCharBinary(glyphOf(3, 5), 0, 0);
    // Upright icons 1, 7 and 13 are the glyph itself.
    for (const int upright : {0, 6, 12})
        EXPECT_EQ(effect.Frames.at(upright).image(), glyphOf(3, 5).image()) << upright;
}

// A glyph 16 wide whose column x has blue value x.
TEST(Excursion, DrawsTheWideSourceRectangleClippedToTheGlyph)
{
    TLedBitmap glyph(16, 2, TLedBitmap::Format::Argb32);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 2; ++y)
            glyph.image().setPixel(x, y, qRgb(255, 0, x));
    // Lists which glyph column each target column shows, read from row 1, with −1 for an unlit
    // pixel.
    const auto columns = [&](int step) {
        const TLedBitmap image = ExcursionEffect::DriftImage(glyph, step);
        QList<int> shown;
        for (int x = 0; x < 16; ++x)
            shown.append(image.pixelArgb(x, 1) == Unlit ? -1 : qBlue(image.pixelArgb(x, 1)));
        return shown;
    };
    QList<int> whole;
    for (int x = 0; x < 16; ++x)
        whole.append(x);
    EXPECT_EQ(columns(10), whole);
    EXPECT_EQ(columns(8), QList<int>({3, 5, 6, 7, 8, 10, 11, 12, 13, 15, -1, -1, -1, -1, -1, -1}));
    // At step 5 neighbouring pixels are two glyph columns apart. After 15 the next would be column
    // 17, beyond the 16 columns of the glyph, so the rest stays unlit.
    EXPECT_EQ(columns(5), QList<int>({9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(columns(1), QList<int>(16, -1)) << "a sliver narrower than a pixel";
}

TEST(FlashBulb, ACharacterNearTheCornerJumpsThereForTheFlash)
{
    TestSupport::expectPinnedFontAvailable();
    auto region = flashText("A", 4);
    const auto effect = madeEffect(*region);
    ASSERT_EQ(effect->Elements.size(), 1);
    const ScriptElement &element = effect->Elements.at(0);
    EXPECT_EQ(QPoint(element.X, element.Y), QPoint(28, 8));
    // The third step takes the character from (28, 8) to the corner, where an icon as large as the
    // area can cover it. The fifth step brings it back for the last frame.
    EXPECT_EQ(stepsOf(element), QList<QPoint>({{0, 0}, {0, 0}, {-28, -8}, {0, 0}, {28, 8}}));
    EXPECT_EQ(effect->Frames.at(3).size(), QSize(64, 32));

    int frames = 0;
    EXPECT_TRUE(allPixels(effect->GetFrameBitmap(4, frames), Red));
    EXPECT_TRUE(allPixels(effect->GetFrameBitmap(5, frames), Yellow));
}

// 508 pixels from the corner: a flash element of its own shows the flash.
TEST(FlashBulb, ACharacterFarFromTheCornerGetsAFlashElement)
{
    TestSupport::expectPinnedFontAvailable();
    auto region = flashText("A", 4, 1024, 32, 1024);
    const auto effect = madeEffect(*region);
    ASSERT_EQ(effect->Elements.size(), 2);
    const ScriptElement &character = effect->Elements.at(0);
    // (1024 − 8) / 2 = 508. A step of −508 would not fit the −128 to 127 allowed per frame, so the
    // character cannot jump to the corner.
    EXPECT_EQ(character.X, 508);
    EXPECT_EQ(stepsOf(character), QList<QPoint>(5, QPoint(0, 0)));
    // The character hides during the two flash frames and returns with its sixth icon, while the
    // flash element shows icons 3 and 4 in exactly those frames.
    EXPECT_EQ(character.Loci.at(2).Icon, ScriptLocus::NoIcon);
    EXPECT_EQ(character.Loci.at(3).Icon, ScriptLocus::NoIcon);
    EXPECT_EQ(character.Loci.at(4).Icon, 5);

    const ScriptElement &flash = effect->Elements.at(1);
    EXPECT_EQ(QPoint(flash.X, flash.Y), QPoint(0, 0));
    EXPECT_EQ(flash.Icon, ScriptLocus::NoIcon);
    QList<int> shown;
    for (const ScriptLocus &locus : flash.Loci)
        shown.append(locus.Icon);
    EXPECT_EQ(shown, QList<int>({ScriptLocus::NoIcon, ScriptLocus::NoIcon, 3, 4, ScriptLocus::NoIcon}));
    EXPECT_EQ(flash.frameCount(), effect->FrameCount);

    int frames = 0;
    EXPECT_TRUE(allPixels(effect->GetFrameBitmap(4, frames), Red));
    EXPECT_TRUE(allPixels(effect->GetFrameBitmap(5, frames), Yellow));
    // The last frame shows the glyph at its place and nothing else.
    const TLedBitmap last = effect->GetFrameBitmap(6, frames);
    // The glyph's own 8 × 16 box. A lit pixel outside it would mean that the flash had not been
    // taken away.
    const QRect place(508, 8, 8, 16);
    int litInside = 0;
    for (int y = 0; y < last.height(); ++y) {
        for (int x = 0; x < last.width(); ++x) {
            const bool lit = last.pixelArgb(x, y) != Unlit;
            if (place.contains(x, y))
                litInside += lit ? 1 : 0;
            else
                ASSERT_FALSE(lit) << x << ", " << y;
        }
    }
    EXPECT_GT(litInside, 0);
}

TEST(FlashTextRegion, PreviewFramesCycleThroughTheEffect)
{
    TestSupport::expectPinnedFontAvailable();
    auto region = flashText("AB", 0);
    region->Page = 1;
    const TLedBitmap first = region->NextFrame();
    // NextFrame also sets PageCount, here the two frames of HeartBeat, so the third call wraps
    // round to the first frame.
    EXPECT_EQ(region->PageCount, 2);
    const TLedBitmap second = region->NextFrame();
    const TLedBitmap again = region->NextFrame();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(64, 32));
    EXPECT_NE(first.image(), second.image());
    EXPECT_EQ(again.image(), first.image());
    const auto effect = madeEffect(*region);
    // ReplayFrame counts from 0, unlike GetFrameBitmap, so 1 is the second frame.
    EXPECT_EQ(second.image(), effect->ReplayFrame(1, {64, 32}).image());
}

TEST(FlashTextRegion, APreviewFollowsChangesOfTextStyleAndSize)
{
    auto region = flashText("A", 3);
    region->NextFrame();
    // One region is changed step by step, and each NextFrame must take up the change: RadioWave
    // has 4 frames for "A" and 2 × 4 = 8 for "AB", and Domino has 13 + 2 = 15 for "AB".
    EXPECT_EQ(region->PageCount, 4);
    region->SetText(QStringLiteral("AB"));
    region->NextFrame();
    EXPECT_EQ(region->PageCount, 8);
    region->DisplayInfo().SetDisplayStyle(7);
    region->NextFrame();
    EXPECT_EQ(region->PageCount, 15);
    region->BaseInfo().SetWidth(48);
    EXPECT_EQ(region->NextFrame().size(), QSize(48, 32));
}

TEST(FlashTextRegion, AStyleWithoutEffectShowsNoFrame)
{
    auto region = flashText("AB", 8);
    region->PageCount = 1;
    // The preview answers a style without an effect class with a null frame, while building the
    // effect directly raises an error.
    EXPECT_TRUE(region->NextFrame().isNull());
    EXPECT_EQ(errorOf([&] { madeEffect(*region); }), QStringLiteral("Class ShiverEffect not found"));
}

TEST(EffectsManager, NamesAndListsOfTheEffects)
{
    auto region = flashText("A", 0);
    // Style 11 has a name but no class to create, whereas 12 has not even a name, so the two
    // messages differ.
    EXPECT_EQ(errorOf([&] { GetEffectsManager().CreateTextEffect(*region, 11); }),
              QStringLiteral("Class MagnetEffect not found"));
    EXPECT_EQ(errorOf([&] { GetEffectsManager().CreateTextEffect(*region, 12); }),
              QStringLiteral("Flash-text style 12 names no effect"));
    const QStringList text = DynamicTextEffectListItems();
    // The list follows the style numbers and offers only the eight styles 0 to 7 that can be
    // built.
    EXPECT_EQ(text, QStringList({"心跳", "圆舞曲", "漂移", "电磁波", "镁光灯", "弹簧", "翻滚", "骨牌"}));
    const QStringList background = DynamicBackgroundEffectListItems();
    // The count is asserted first because first() and last() must not be called on an empty list.
    ASSERT_EQ(background.size(), DynamicBackgroundEffectTypeCount);
    EXPECT_EQ(background.first(), QStringLiteral("圆环"));
    EXPECT_EQ(background.last(), QStringLiteral("单线扫描"));
    EXPECT_EQ(DynamicBackgroundEffectTypeName(int(DynamicBackgroundEffectType::Babysbreath)),
              QStringLiteral("Babysbreath"));
}
