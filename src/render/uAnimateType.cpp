/*
 * Keeps one table that ties each effect number to a class name, a factory with its parameters and
 * a list text, and answers the lookups from it. Numbers index the table directly, while
 * CreateEffect searches it by name. A player therefore goes from number to name to a new effect
 * object. A compile-time check holds the table to the order of the enumeration, which the direct
 * indexing depends on.
 */
#include "uAnimateType.h"

#include "QvError.h"
#include "uMoveEffects.h"
#include "uShapeEffects.h"
#include "uWipeEffects.h"

#include <array>

namespace {

using EffectFactory = std::unique_ptr<Effect> (*)(const EffectParameters &);

// Gives each family's constructor the same plain function signature, so that its address can stand
// in the constant table. The caller owns the returned effect.
template <class Family>
std::unique_ptr<Effect> make(const EffectParameters &parameters)
{
    return std::make_unique<Family>(parameters);
}

// The sign of the step is the direction along the axis: +1 runs from left to right, -1 from right
// to left. The mode value stays 0.
constexpr EffectParameters horizontal(int step, bool blinking = false)
{
    return {EffectParameters::Horizontal, step, 0, blinking};
}

constexpr EffectParameters vertical(int step, bool blinking = false)
{
    return {EffectParameters::Vertical, step, 0, blinking};
}

// For families that choose a variant by number; axis and step are fixed fillers here. The number's
// meaning belongs to the family, so 1 for one family says nothing about 1 for another.
constexpr EffectParameters mode(std::uint8_t value)
{
    return {EffectParameters::Horizontal, 1, value, false};
}

constexpr EffectParameters none{};
// Lets a table row say `blinking` instead of a bare true; the helpers' parameters of the same name
// are separate.
constexpr bool blinking = true;

// One entry effect: its number and class name, the family that plays it with
// the parameters of this member, and its text in the display-mode list.
struct AnimateTypeEntry
{
    // Read by the order check alone; lookups rely on the row's position instead.
    AnimateType Type;
    const char *ClassName;
    // Without a factory the row keeps its number and name, but CreateEffect and
    // RegisteredEffectClasses pass over it.
    EffectFactory Family; // none: not registered
    EffectParameters Parameters;
    const char16_t *ListText; // none: not in the display-mode list
};

using A = AnimateType;

// A row's position is its ordinal, which need not match the number in its name: row 2 is
// Animator49, row 6 is Animator06 and row 49 is Animator888. A new effect needs its enumerator,
// its row at the same position and a raised AnimateTypeCount.
constexpr std::array<AnimateTypeEntry, AnimateTypeCount> Entries{{
    {A::Auto, "Auto", nullptr, none, u"随机显示"},
    {A::Animator01, "Animator01", make<Animator01>, none, u"立即显示"},
    {A::Animator49, "Animator49", make<ConsecutiveMove>, horizontal(+1), u"从左到右移入"},
    {A::Animator50, "Animator50", make<ConsecutiveMove>, horizontal(-1), u"从右到左移入"},
    {A::Animator51, "Animator51", make<ConsecutiveMove>, vertical(+1), u"从上到下移入"},
    {A::Animator52, "Animator52", make<ConsecutiveMove>, vertical(-1), u"从下到上移入"},
    {A::Animator06, "Animator06", make<Overlap>, horizontal(+1), u"从左到右覆盖"},
    {A::Animator07, "Animator07", make<Overlap>, horizontal(-1), u"从右到左覆盖"},
    {A::Animator08, "Animator08", make<Overlap>, vertical(+1), u"从上到下覆盖"},
    {A::Animator09, "Animator09", make<Overlap>, vertical(-1), u"从下到上覆盖"},
    {A::Animator10, "Animator10", make<CurtainUp>, mode(1), u"水平中心开幕"},
    {A::Animator11, "Animator11", make<CurtainUp>, mode(0), u"垂直中心开门"},
    {A::Animator12, "Animator12", make<CurtainFall>, mode(1), u"垂直左右闭幕"},
    {A::Animator13, "Animator13", make<CurtainFall>, mode(0), u"水平上下闭幕"},
    {A::Animator14, "Animator14", make<Blind>, horizontal(+1), u"水平右百叶"},
    {A::Animator15, "Animator15", make<Blind>, horizontal(-1), u"水平左百叶"},
    {A::Animator16, "Animator16", make<Blind>, vertical(+1), u"垂直向下百叶"},
    {A::Animator17, "Animator17", make<Blind>, vertical(-1), u"垂直向上百叶"},
    {A::Animator18, "Animator18", make<Blink>, mode(Blink::NineFrames), u"闪烁"},
    {A::Animator19, "Animator19", make<Laser>, horizontal(+1), u"从左到右刷字"},
    {A::Animator20, "Animator20", make<Laser>, horizontal(-1), u"从右到左刷字"},
    {A::Animator21, "Animator21", make<Laser>, vertical(+1), u"从上到下刷字"},
    {A::Animator22, "Animator22", make<Laser>, vertical(-1), u"从下到上刷字"},
    {A::Animator23, "Animator23", make<PageTurning>, mode(1), u"左翻页"},
    {A::Animator24, "Animator24", make<PageTurning>, mode(0), u"右翻页"},
    {A::Animator25, "Animator25", make<Scallops>, mode(1), u"扇形展开"},
    {A::Animator26, "Animator26", make<Scallops>, mode(0), u"扇形合并"},
    {A::Animator27, "Animator27", make<Sweep>, mode(0), u"顺时针展开"},
    {A::Animator28, "Animator28", make<Sweep>, mode(1), u"逆时针展开"},
    {A::Animator29, "Animator29", make<Intersperse>, mode(0), u"水平穿插"},
    {A::Animator30, "Animator30", make<Intersperse>, mode(1), u"垂直穿插"},
    {A::Animator31, "Animator31", make<RollingBlind>, mode(0), u"向下卷帘"},
    {A::Animator32, "Animator32", make<RollingBlind>, mode(1), u"向右卷帘"},
    {A::Animator33, "Animator33", make<Animator33>, none, u"画格"},
    {A::Animator34, "Animator34", make<Animator34>, none, u"反白闪烁"},
    {A::Animator35, "Animator35", make<Box>, mode(1), u"盒装展开(矩形展开)"},
    {A::Animator36, "Animator36", make<Box>, mode(0), u"盒装收缩(矩形收缩)"},
    {A::Animator37, "Animator37", make<Rhombus>, mode(1), u"菱形展开"},
    {A::Animator38, "Animator38", make<Rhombus>, mode(0), u"菱形收缩"},
    {A::Animator39, "Animator39", make<Cross>, mode(1), u"十字展开"},
    {A::Animator40, "Animator40", make<Cross>, mode(0), u"十字收缩"},
    {A::Animator41, "Animator41", make<CornerRectangle>, mode(CornerCover::LowerLeft), u"矩形左下边角覆盖"},
    {A::Animator42, "Animator42", make<CornerRectangle>, mode(CornerCover::UpperLeft), u"矩形左上边角覆盖"},
    {A::Animator43, "Animator43", make<CornerRectangle>, mode(CornerCover::LowerRight), u"矩形右下边角覆盖"},
    {A::Animator44, "Animator44", make<CornerRectangle>, mode(CornerCover::UpperRight), u"矩形右上边角覆盖"},
    {A::Animator45, "Animator45", make<CornerTriangle>, mode(CornerCover::LowerLeft), u"三角形左下边角覆盖"},
    {A::Animator46, "Animator46", make<CornerTriangle>, mode(CornerCover::UpperLeft), u"三角形左上边角覆盖"},
    {A::Animator47, "Animator47", make<CornerTriangle>, mode(CornerCover::LowerRight), u"三角形右下边角覆盖"},
    {A::Animator48, "Animator48", make<CornerTriangle>, mode(CornerCover::UpperRight), u"三角形右上边角覆盖"},
    {A::Animator888, "Animator888", make<Blink>, mode(Blink::Endless), u"下沙"},
    {A::Animator889, "Animator889", make<ConsecutiveMove>, horizontal(+1, blinking), u"纵向画格"},
    {A::Animator890, "Animator890", make<ConsecutiveMove>, horizontal(-1, blinking), u"连续左移"},
    {A::Animator891, "Animator891", make<ConsecutiveMove>, vertical(+1, blinking), u"连续上移"},
    {A::Animator892, "Animator892", make<ConsecutiveMove>, vertical(-1, blinking), nullptr},
}};

constexpr bool entriesInOrdinalOrder()
{
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        // Also catches a table that is too short: the rows left out are zero-filled, so their type
        // is 0 and differs from their index.
        if (int(Entries[i].Type) != int(i))
            return false;
        // Compares two yes-or-no answers, so a missing text below DisplayModeCount fails as well
        // as a surplus one above it. DisplayModeListItems relies on this, as it converts the texts
        // without a null test.
        if ((Entries[i].ListText != nullptr) != (int(i) < DisplayModeCount))
            return false;
    }
    return true;
}
static_assert(entriesInOrdinalOrder(), "one entry per ordinal, in order; list texts for 0 … 52 only");

} // namespace

std::optional<AnimateType> AnimateTypeFromOrdinal(int ordinal)
{
    // The enumeration has int as its fixed underlying type, so a cast would accept a number such
    // as 200; this test is what keeps it from being used as a table index.
    if (ordinal < 0 || ordinal >= AnimateTypeCount)
        return std::nullopt;
    return AnimateType(ordinal);
}

QString AnimateTypeName(AnimateType type)
{
    const int ordinal = int(type);
    // Tested again because a caller can cast any int to AnimateType without going through
    // AnimateTypeFromOrdinal.
    if (ordinal < 0 || ordinal >= AnimateTypeCount)
        return QString();
    return QString::fromLatin1(Entries[ordinal].ClassName);
}

QStringList DisplayModeListItems()
{
    QStringList items;
    // Added in table order, so an item's index in the list is its ordinal and can go straight to
    // AnimateTypeFromOrdinal.
    for (int i = 0; i < DisplayModeCount; ++i)
        items << QString::fromUtf16(Entries[i].ListText);
    return items;
}

QStringList RegisteredEffectClasses()
{
    QStringList names;
    for (const AnimateTypeEntry &entry : Entries) {
        // The same test as in CreateEffect, so each name listed here can be created there.
        if (entry.Family)
            names << QString::fromLatin1(entry.ClassName);
    }
    return names;
}

std::unique_ptr<Effect> CreateEffect(const QString &className)
{
    for (const AnimateTypeEntry &entry : Entries) {
        // The factory is tested first, so "Auto" falls through to the error instead of calling a
        // null pointer. Names must match exactly, including case.
        if (entry.Family && className == QLatin1String(entry.ClassName))
            return entry.Family(entry.Parameters);
    }
    // AnimatorImage::Start reaches this for ordinal 0, which passes its range check. It creates
    // the effect before stopping the current play, so that play continues after the error.
    throw QvError(QStringLiteral("Class %1 not found").arg(className));
}
