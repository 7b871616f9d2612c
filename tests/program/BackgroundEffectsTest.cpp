/*
 * Makes background effects for signs of chosen sizes, has MakeBinary write their scripts, and
 * checks the elements, icons and frame counts. An element starts at a position with an icon, and
 * its Loci then move it or switch its icon from frame to frame; wayOf gives the sum of those
 * moves. Line and tile effects are checked against exact numbers. Particle effects depend on the
 * seed, so they are checked by rules that hold for whatever positions come out, and by comparing
 * runs. The results may be read only after MakeBinary has run.
 */
#include "CardEffectTestSupport.h"

#include "uBabysbreathEffect.h"
#include "uBlockEffect.h"
#include "uDynamicBackgroundEffectBase.h"
#include "uEffectsManager.h"
#include "uProgramInfo.h"

using namespace CardEffectTest;
using TestSupport::errorOf;
using Type = DynamicBackgroundEffectType;

namespace {

// A fixed seed gives the particle tests the same script on each run, so a failure can be repeated.
constexpr std::uint32_t Seed = 20240611;

// The background effect of `type` on a sign of width × height, script made.
std::unique_ptr<DynamicBackgroundEffectBase> background(Type type, int width, int height,
                                                        std::uint32_t seed = Seed)
{
    TProgramInfo program(nullptr, width, height);
    program.SetDynamicBackgroundStyle(int(type));
    // The manager picks the effect's class from the program's style, so the style must be set
    // before the effect is created.
    auto effect = GetEffectsManager().CreateBackgroundEffect(program, TLedRect::Create(0, 0, width, height), seed);
    effect->MakeBinary();
    return effect;
}

QList<QSize> iconSizes(const DynamicEffect &effect)
{
    QList<QSize> sizes;
    for (const TLedBitmap &icon : effect.Frames)
        sizes.append(icon.size());
    return sizes;
}

} // namespace

TEST(BackgroundEffects, LineAndTileEffectsOnASignOf64By32)
{
    const struct
    {
        Type type;
        int elements;
        int frames;
    } cases[] = {
        {Type::SingleScan, 2, 60},         {Type::CrewelScan, 1, 104}, {Type::SideswaySlipLine, 8, 128},
        {Type::FaceToFaceSlipLine, 8, 93}, {Type::Arrow, 2, 14},       {Type::Block, 2, 13},
        {Type::Circle, 2, 25},             {Type::Diamond, 2, 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(DynamicBackgroundEffectTypeName(int(c.type)).toStdString());
        const auto effect = background(c.type, 64, 32);
        EXPECT_EQ(effect->Elements.size(), c.elements);
        // The elements share one timeline: each must have as many frames as the whole effect, even
        // where it stands still.
        EXPECT_EQ(effect->FrameCount, c.frames);
        for (const ScriptElement &element : effect->Elements)
            EXPECT_EQ(element.frameCount(), c.frames);
    }
}

TEST(BackgroundEffects, LinesStartAndMoveAsLaidOut)
{
    const auto single = background(Type::SingleScan, 64, 32);
    EXPECT_EQ(iconSizes(*single), QList<QSize>{QSize(4, 32)});
    // The line is 4 wide, so the right one starts at 64 - 4 = 60. The 60 frames are the start and
    // 59 steps; the lines move 59 pixels in opposite directions, and the right one ends at 1.
    EXPECT_EQ(single->Elements.at(1).X, 60);
    EXPECT_EQ(wayOf(single->Elements.at(0)), QPoint(59, 0));
    EXPECT_EQ(wayOf(single->Elements.at(1)), QPoint(-59, 0));

    const auto crewel = background(Type::CrewelScan, 64, 32);
    // One start frame, 51 steps out and 52 back make the 104 frames of the table above, and 51 -
    // 52 leaves the way at -1.
    EXPECT_EQ(wayOf(crewel->Elements.at(0)), QPoint(-1, 0)) << "51 out, 52 back";

    const auto sideways = background(Type::SideswaySlipLine, 64, 32);
    QList<int> starts;
    for (const ScriptElement &element : sideways->Elements)
        starts.append(element.X);
    EXPECT_EQ(starts, QList<int>({-64, -55, -46, -37, -28, -19, -10, -1}));

    const auto faceToFace = background(Type::FaceToFaceSlipLine, 64, 32);
    starts.clear();
    for (const ScriptElement &element : faceToFace->Elements)
        starts.append(element.X);
    // Two groups of four, 8 pixels apart, start left of the sign and from its right edge at 64.
    // The 93 frames hold 92 steps, enough to take the leftmost line from -27 to 65 and the
    // rightmost from 88 to -4, past the opposite edges.
    EXPECT_EQ(starts, QList<int>({-27, -19, -11, -3, 64, 72, 80, 88}));
    EXPECT_EQ(wayOf(faceToFace->Elements.at(0)), QPoint(92, 0));
    EXPECT_EQ(wayOf(faceToFace->Elements.at(7)), QPoint(-92, 0));
}

// h2 = 16: the chevron is 16 + 3 wide; they part from x = 13 and 32.
TEST(BackgroundEffects, ArrowsPartFromTheMiddle)
{
    const auto arrow = background(Type::Arrow, 64, 32);
    EXPECT_EQ(iconSizes(*arrow), QList<QSize>({{19, 32}, {19, 32}}));
    EXPECT_EQ(arrow->Frames.at(0).image(), arrow->Frames.at(1).image().mirrored(true, false));
    // The left chevron covers 13 to 31 and the right one starts at 32, so they meet in the middle.
    // Thirteen steps bring the left one to 0 and the right one to 45, where 45 + 19 = 64 touches
    // the edge; with the start that makes 14 frames.
    EXPECT_EQ(QPoint(arrow->Elements.at(0).X, arrow->Elements.at(0).Icon), QPoint(13, 0));
    EXPECT_EQ(QPoint(arrow->Elements.at(1).X, arrow->Elements.at(1).Icon), QPoint(32, 1));
    EXPECT_EQ(wayOf(arrow->Elements.at(0)), QPoint(-13, 0));
    EXPECT_EQ(wayOf(arrow->Elements.at(1)), QPoint(13, 0));
}

TEST(BackgroundEffects, NothingToDrawGivesNoElementsAndOneFrame)
{
    const struct
    {
        Type type;
        int width, height;
    } cases[] = {
        {Type::Arrow, 64, 64},  {Type::Arrow, 66, 64},     {Type::Arrow, 70, 64}, {Type::CrewelScan, 8, 32},
        {Type::CrewelScan, 13, 32}, {Type::SingleScan, 5, 32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(DynamicBackgroundEffectTypeName(int(c.type)).toStdString() + " " + std::to_string(c.width));
        const auto effect = background(c.type, c.width, c.height);
        // Where the sign leaves no room for a step, the effect writes no element and no icon, but
        // the frame count is still 1 and not 0.
        EXPECT_TRUE(effect->Elements.isEmpty());
        EXPECT_TRUE(effect->Frames.isEmpty());
        EXPECT_EQ(effect->FrameCount, 1);
    }
    // A sign 64 high has h2 = 32 and chevrons 35 wide. Two of them fill a width of 70, while 71
    // leaves one pixel: one step, and so two frames.
    EXPECT_EQ(background(Type::Arrow, 71, 64)->FrameCount, 2) << "the first width with a step";
    EXPECT_EQ(background(Type::CrewelScan, 14, 32)->FrameCount, 4);
}

// Tiles as high as a sign lower than 32: 4 × 1 of 16 pixels, the outline
// growing until it is 12 wide.
TEST(BackgroundEffects, TilesOfALowSign)
{
    const auto block = background(Type::Block, 64, 16);
    ASSERT_EQ(block->Elements.size(), 4);
    // The blank step 0 and the sizes 1 to 6 make seven frames. Size s reaches s pixels to either
    // side of the tile's middle, so size 6 spans the 12 pixels.
    EXPECT_EQ(block->FrameCount, 7);
    EXPECT_EQ(background(Type::Circle, 64, 16)->FrameCount, 13);
    QList<int> starts;
    for (const ScriptElement &element : block->Elements)
        starts.append(element.X);
    EXPECT_EQ(starts, QList<int>({0, 16, 32, 48}));
    // Step 0 has no size: the blank icon; then one 16 × 16 icon per size.
    QList<QSize> expected{{8, 8}};
    for (int s = 1; s <= 6; ++s)
        expected.append({16, 16});
    EXPECT_EQ(iconSizes(*block), expected);
    for (const ScriptElement &element : block->Elements) {
        EXPECT_EQ(element.Icon, 0);
        for (int s = 1; s < 7; ++s) {
            // The element's own Icon serves frame 0, so the locus at s - 1 leads to frame s. The
            // tiles grow by switching icons and never move.
            const ScriptLocus &locus = element.Loci.at(s - 1);
            EXPECT_TRUE(locus.IconSwitch);
            EXPECT_EQ(locus.Icon, s);
            EXPECT_EQ(QPoint(locus.StepX, locus.StepY), QPoint(0, 0));
        }
    }
}

TEST(BackgroundEffects, ABlockTileIsAGrowingSquareOutline)
{
    const auto block = background(Type::Block, 32, 32);
    // Step 1: corners 16 ± 1.
    const QImage &step1 = block->Frames.at(1).image();
    EXPECT_EQ(step1.pixel(15, 15), Red);
    EXPECT_EQ(step1.pixel(17, 17), Red);
    // The middle stays dark because only the outline is lit, and the corner at 10 belongs to a
    // later step, 16 - 6.
    EXPECT_EQ(step1.pixel(16, 16), Unlit);
    EXPECT_EQ(step1.pixel(10, 10), Unlit);
}

// Positions of a 1024 × 128 sign: every pass is one frame of every element,
// and where the card has an element (its start plus the steps written) is
// where the effect last recorded it, however far a particle jumped.
TEST(BackgroundEffects, ParticlesOnALargeSignAddUpTheirSteps)
{
    for (const Type type : {Type::Cirque, Type::FivePointedStar, Type::Snow, Type::Babysbreath}) {
        SCOPED_TRACE(DynamicBackgroundEffectTypeName(int(type)).toStdString());
        const auto effect = background(type, 1024, 128);
        ASSERT_EQ(effect->Elements.size(), effect->ElementSlots());
        // The count may pass the limit, since one pass can start several particles, as a
        // Babysbreath burst does.
        EXPECT_GE(effect->SpawnCount, effect->SpawnLimit);
        EXPECT_GT(effect->FrameCount, 1);
        EXPECT_EQ(effect->Frames.size(), qsizetype(effect->SizeIcons.size())) << "one icon per size";
        for (qsizetype i = 0; i < effect->Elements.size(); ++i) {
            const ScriptElement &element = effect->Elements.at(i);
            // Entry i of ElementInfos belongs to element i of the script; the comparison below
            // rests on both lists keeping the same order.
            const ElementInitialInfo &info = effect->ElementInfos.at(i);
            ASSERT_EQ(element.frameCount(), effect->FrameCount);
            ASSERT_EQ(QPoint(element.X, element.Y) + wayOf(element), QPoint(info.LastX, info.LastY)) << i;
        }
        for (const auto &[size, icon] : effect->SizeIcons) {
            // Size 0 is left out because its icon need not measure 0 × 0: the blank icon of a
            // Block tile is 8 × 8.
            if (size > 0) {
                EXPECT_EQ(effect->Frames.at(icon).size(), QSize(size, size));
            }
        }
    }
}

TEST(BackgroundEffects, TheSameSeedGivesTheSameScript)
{
    for (const Type type : {Type::Cirque, Type::FivePointedStar, Type::Snow, Type::Babysbreath}) {
        SCOPED_TRACE(DynamicBackgroundEffectTypeName(int(type)).toStdString());
        const auto once = background(type, 256, 64, 7);
        const auto again = background(type, 256, 64, 7);
        const auto other = background(type, 256, 64, 8);
        ASSERT_EQ(once->Elements.size(), again->Elements.size());
        EXPECT_EQ(once->FrameCount, again->FrameCount);
        // One difference is enough, in the frame count or in a single start position; two seeds
        // may still agree in some elements.
        bool differs = once->FrameCount != other->FrameCount;
        for (qsizetype i = 0; i < once->Elements.size(); ++i) {
            const ScriptElement &a = once->Elements.at(i);
            const ScriptElement &b = again->Elements.at(i);
            EXPECT_EQ(QList<int>({a.X, a.Y, a.Icon}), QList<int>({b.X, b.Y, b.Icon}));
            EXPECT_EQ(wayOf(a), wayOf(b));
            // While no difference has been found, this reads the other script by the first one's
            // index, so the number of elements must not depend on the seed.
            differs = differs || a.X != other->Elements.at(i).X || a.Y != other->Elements.at(i).Y;
        }
        EXPECT_TRUE(differs) << "another seed, another script";
    }
}

// A group's new burst starts all its n flakes, and each counts.
TEST(Babysbreath, ABurstCountsEveryFlakeOfTheGroup)
{
    TProgramInfo program(nullptr, 128, 64);
    program.SetDynamicBackgroundStyle(int(Type::Babysbreath));
    // Made here without the helper above, because the group size, slots and limit are read before
    // MakeBinary runs.
    auto created = GetEffectsManager().CreateBackgroundEffect(program, TLedRect::Create(0, 0, 128, 64), Seed);
    // A cast to a reference throws if the manager made another class, so the test can't go on with
    // a wrong object.
    auto &effect = dynamic_cast<BabysbreathEffect &>(*created);
    EXPECT_EQ(effect.GroupSize(), 2);
    EXPECT_EQ(effect.ElementSlots(), 4);
    EXPECT_EQ(effect.SpawnLimit, 12);
    effect.MakeBinary();
    // Two flakes a burst and six bursts give 12, which is exactly the limit. Counting one for each
    // burst would let twice as many run.
    EXPECT_EQ(effect.SpawnCount, 2 * effect.Bursts());
    EXPECT_EQ(effect.Bursts(), 6) << "two first bursts, then until 12 flakes have started";
}

namespace {

// Particles that are never spent: no pass ever starts one.
class EndlessEffect : public DynamicBackgroundEffectBase
{
public:
    EndlessEffect() : DynamicBackgroundEffectBase(TLedRect::Create(0, 0, 64, 64), 1) {}

protected:
    void InitElements() override
    {
        // The pass counts itself and starts no particle, so the number of started particles can't
        // end the run and the frame limit has to.
        RunPasses([this] { ++Passes; });
    }

public:
    int Passes = 0;
};

} // namespace

TEST(BackgroundEffects, PassesStopAtTheCardsFrameLimit)
{
    EndlessEffect effect;
    EXPECT_EQ(errorOf([&] { effect.MakeBinary(); }),
              QStringLiteral("动态背景需要超过65535帧，超出控制卡允许的帧数。"));
    // The pass for frame 65536 is refused before it runs, so exactly 65535 have been counted when
    // the error arrives.
    EXPECT_EQ(effect.Passes, 65535);
}
