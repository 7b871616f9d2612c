#pragma once

#include "uColorFilter.h"
#include "uDataDefines.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class DynamicBackgroundEffectBase;
class DynamicTextEffectBase;
class TFlashTextRegionInfo;
class TProgramInfo;

// The card-side effects by number. A flash-text region's effect is its
// display style; a program's background effect is its dynamic-background
// style. The value's name followed by "Effect" is the class that makes it.
enum class DynamicTextEffectType : int {
    HeartBeat,
    Waltz,
    Excursion,
    RadioWave,
    FlashBulb,
    Spring,
    RollOver,
    Domino,
    // Numbered, but no class makes them.
    Shiver,
    Feature,
    Flash,
    Magnet,
};
inline constexpr int DynamicTextEffectTypeCount = 12;

enum class DynamicBackgroundEffectType : int {
    Cirque,
    FivePointedStar,
    Babysbreath,
    Snow,
    Arrow,
    SideswaySlipLine,
    FaceToFaceSlipLine,
    Diamond,
    Block,
    Circle,
    CrewelScan,
    SingleScan,
};
inline constexpr int DynamicBackgroundEffectTypeCount = 12;

// "HeartBeat" …; empty for a number outside the enumeration.
QString DynamicTextEffectTypeName(int type);
QString DynamicBackgroundEffectTypeName(int type);

// The items of the display-style list of flash text ("心跳" …) and of the
// background-style list ("圆环" …); the item index is the effect's number.
QStringList DynamicTextEffectListItems();
QStringList DynamicBackgroundEffectListItems();

// Makes the card-side effects by number. It keeps nothing: effects for
// different regions and programs can be made at the same time.
class EffectsManager
{
public:
    // The effect of `type` for the region's text; raises "Class %s not found"
    // for a type that no class makes.
    std::unique_ptr<DynamicTextEffectBase> CreateTextEffect(const TFlashTextRegionInfo &region, int type) const;
    // The program's background effect on `area` (the sign's screen), drawing
    // its random numbers from a generator seeded with `seed`.
    std::unique_ptr<DynamicBackgroundEffectBase> CreateBackgroundEffect(const TProgramInfo &program,
                                                                        const TLedRect &area,
                                                                        std::uint32_t seed) const;

    // Preview frame `frame` (1-based) of the region's effect, which also gives
    // the effect's frame count; null past the last frame.
    TLedBitmap GetTextEffectFrame(const TFlashTextRegionInfo &region, int frame, int &frameCount) const;
    // The region's effect with its script made, its glyphs through `filter`
    // when one is given (the one of the region's display), else through the
    // shared filter.
    std::unique_ptr<DynamicTextEffectBase> MakeTextEffect(const TFlashTextRegionInfo &region,
                                                          const TColorFilter *filter = nullptr) const;
};

// The one manager of the process.
const EffectsManager &GetEffectsManager();
