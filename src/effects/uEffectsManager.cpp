/*
 * Maps the style numbers of flash texts and dynamic backgrounds to effect classes, their names and
 * their list texts. Both kinds have a table indexed by style, and the templates classOf, nameOf
 * and listItemsOf serve the two alike. Creation goes through classOf, which throws for a style
 * without a class, while the name lookup returns an empty string for an unknown number. The
 * manager keeps no effects: each call makes a new one.
 */
#include "uEffectsManager.h"

#include "QvError.h"
#include "uArrowEffect.h"
#include "uBabysbreathEffect.h"
#include "uBlockEffect.h"
#include "uCircleEffect.h"
#include "uCirqueEffect.h"
#include "uCrewelScanEffect.h"
#include "uDiamondEffect.h"
#include "uDominoEffect.h"
#include "uExcursionEffect.h"
#include "uFaceToFaceSlipLineEffect.h"
#include "uFivePointedStarEffect.h"
#include "uFlashBulbEffect.h"
#include "uFlashTextRegionInfo.h"
#include "uHeartBeatEffect.h"
#include "uProgramInfo.h"
#include "uRadioWaveEffect.h"
#include "uRollOverEffect.h"
#include "uSideswaySlipLineEffect.h"
#include "uSingleScanEffect.h"
#include "uSnowEffect.h"
#include "uSpringEffect.h"
#include "uWaltzEffect.h"

namespace {

// The effect classes, listed here rather than registered by their own
// modules, because a static library leaves out the modules nothing refers to.
struct TextEffectClass
{
    // Goes into the error text with "Effect" added, and is what the type name functions return.
    const char *Name;
    // Null keeps the style out of the list items.
    const char16_t *ListText;
    // Null for a style that has a name but no class; classOf refuses it.
    std::unique_ptr<DynamicTextEffectBase> (*Create)(const TFlashTextRegionInfo &region);
};

struct BackgroundEffectClass
{
    const char *Name;
    const char16_t *ListText;
    // The seed is passed on to the effect, whose random numbers depend on it alone.
    std::unique_ptr<DynamicBackgroundEffectBase> (*Create)(const TLedRect &area, std::uint32_t seed);
};

// The argument types are spelled out by makeText and makeBackground. Deduced types would copy the
// region into a parameter, and the text effect would keep a reference to that copy after it is
// gone.
template <typename Base, typename Effect, typename... Arguments>
std::unique_ptr<Base> make(Arguments... arguments)
{
    return std::make_unique<Effect>(arguments...);
}

// A function pointer of the type of Create, so a table row needs only the class.
template <typename Effect>
constexpr auto makeText = make<DynamicTextEffectBase, Effect, const TFlashTextRegionInfo &>;
template <typename Effect>
constexpr auto makeBackground = make<DynamicBackgroundEffectBase, Effect, const TLedRect &, std::uint32_t>;

// In the order of DynamicTextEffectType.
constexpr TextEffectClass TextEffects[DynamicTextEffectTypeCount] = {
    {"HeartBeat", u"心跳", makeText<HeartBeatEffect>},
    {"Waltz", u"圆舞曲", makeText<WaltzEffect>},
    {"Excursion", u"漂移", makeText<ExcursionEffect>},
    {"RadioWave", u"电磁波", makeText<RadioWaveEffect>},
    {"FlashBulb", u"镁光灯", makeText<FlashBulbEffect>},
    {"Spring", u"弹簧", makeText<SpringEffect>},
    {"RollOver", u"翻滚", makeText<RollOverEffect>},
    {"Domino", u"骨牌", makeText<DominoEffect>},
    {"Shiver", nullptr, nullptr},
    {"Feature", nullptr, nullptr},
    {"Flash", nullptr, nullptr},
    {"Magnet", nullptr, nullptr},
};

// In the order of DynamicBackgroundEffectType.
constexpr BackgroundEffectClass BackgroundEffects[DynamicBackgroundEffectTypeCount] = {
    {"Cirque", u"圆环", makeBackground<CirqueEffect>},
    {"FivePointedStar", u"五角星", makeBackground<FivePointedStarEffect>},
    {"Babysbreath", u"满天星", makeBackground<BabysbreathEffect>},
    {"Snow", u"雪花", makeBackground<SnowEffect>},
    {"Arrow", u"左右箭头", makeBackground<ArrowEffect>},
    {"SideswaySlipLine", u"竖条侧移", makeBackground<SideswaySlipLineEffect>},
    {"FaceToFaceSlipLine", u"竖条对移", makeBackground<FaceToFaceSlipLineEffect>},
    {"Diamond", u"菱形", makeBackground<DiamondEffect>},
    {"Block", u"方块", makeBackground<BlockEffect>},
    {"Circle", u"圆圈", makeBackground<CircleEffect>},
    {"CrewelScan", u"双线扫描", makeBackground<CrewelScanEffect>},
    {"SingleScan", u"单线扫描", makeBackground<SingleScanEffect>},
};

// Finds the table row of a style that can be created. N comes from the table itself, so the range
// check follows its size. `what` only words the error.
template <typename Class, std::size_t N>
const Class &classOf(const Class (&classes)[N], int type, const char *what)
{
    if (type < 0 || type >= int(N))
        throw QvError(QStringLiteral("%1 style %2 names no effect").arg(QLatin1String(what)).arg(type));
    const Class &entry = classes[type];
    // Text styles 8 to 11 end here: style 8 reports "Class ShiverEffect not found".
    if (!entry.Create)
        throw QvError(QStringLiteral("Class %1Effect not found").arg(QLatin1String(entry.Name)));
    return entry;
}

// Does not ask for a class, so text style 8 still gives "Shiver"; a number outside the table gives
// an empty string instead of an error.
template <typename Class, std::size_t N>
QString nameOf(const Class (&classes)[N], int type)
{
    return type < 0 || type >= int(N) ? QString() : QString::fromLatin1(classes[type].Name);
}

// An item's position equals its style number only while the rows without a list text come last, as
// in TextEffects: items 0 to 7 are styles 0 to 7. A null text in the middle would shift the later
// items.
template <typename Class, std::size_t N>
QStringList listItemsOf(const Class (&classes)[N])
{
    QStringList items;
    for (const Class &entry : classes) {
        if (entry.ListText)
            items << QString::fromUtf16(entry.ListText);
    }
    return items;
}

} // namespace

QString DynamicTextEffectTypeName(int type)
{
    return nameOf(TextEffects, type);
}

QString DynamicBackgroundEffectTypeName(int type)
{
    return nameOf(BackgroundEffects, type);
}

QStringList DynamicTextEffectListItems()
{
    return listItemsOf(TextEffects);
}

QStringList DynamicBackgroundEffectListItems()
{
    return listItemsOf(BackgroundEffects);
}

std::unique_ptr<DynamicTextEffectBase> EffectsManager::CreateTextEffect(const TFlashTextRegionInfo &region,
                                                                        int type) const
{
    // classOf throws for a row without Create, so the pointer called here is not null.
    return classOf(TextEffects, type, "Flash-text").Create(region);
}

std::unique_ptr<DynamicBackgroundEffectBase> EffectsManager::CreateBackgroundEffect(const TProgramInfo &program,
                                                                                    const TLedRect &area,
                                                                                    std::uint32_t seed) const
{
    // The style comes from the program, but the area and seed from the caller, so the same three
    // inputs give the same script.
    return classOf(BackgroundEffects, program.GetDynamicBackgroundStyle(), "Background").Create(area, seed);
}

TLedBitmap EffectsManager::GetTextEffectFrame(const TFlashTextRegionInfo &region, int frame, int &frameCount) const
{
    // Makes a new effect, and with it the script of the whole text, for each frame asked for. The
    // effect lives to the end of this statement, long enough to return the bitmap. No filter is
    // set, so the glyphs use the shared one.
    return CreateTextEffect(region, region.DisplayInfo().GetDisplayStyle())->GetFrameBitmap(frame, frameCount);
}

// Returns the effect with its script already made; the region must outlive it, because the effect
// refers to it. A null `filter` leaves the shared filter in use.
std::unique_ptr<DynamicTextEffectBase> EffectsManager::MakeTextEffect(const TFlashTextRegionInfo &region,
                                                                     const TColorFilter *filter) const
{
    std::unique_ptr<DynamicTextEffectBase> effect = CreateTextEffect(region, region.DisplayInfo().GetDisplayStyle());
    // Must come before MakeBinary, which draws the glyphs through the filter and does nothing on a
    // second call.
    if (filter)
        effect->SetColorFilter(*filter);
    effect->MakeBinary();
    return effect;
}

const EffectsManager &GetEffectsManager()
{
    // Made on the first call and shared by all callers; C++ guarantees a single initialisation
    // even when threads call at once.
    static const EffectsManager manager;
    return manager;
}
