/*
 * Turns a program's animated background into icon pages and a script for the card. The effect is
 * created for the whole screen, checked for size, run, and only then read.
 */
#include "DynamicBackgroundMatrix.h"

#include "ClassCast.h"
#include "uClockMaker.h"
#include "uDynamicBackgroundEffectBase.h"
#include "uDynamicBinaryMatrixInfo.h"
#include "uEffectsManager.h"
#include "uProgramInfo.h"

#include <random>

std::unique_ptr<BinaryMatrixInfo> DynamicBackgroundMatrix::MakeMatrixInfo(DataBase &source, int colorCount,
                                                                          const TLedRect &rect)
{
    const TProgramInfo &program = *ClassCast<TProgramInfo>(&source);
    auto info = std::make_unique<DynamicBinaryMatrixInfo>();
    info->Speed = narrowCardByte(program.GetDynamicBackgroundSpeed(), "Speed");
    // Tests whether a seed was set, not its value, so a seed of 0 counts. Without one, a new seed
    // is drawn at each call.
    const std::uint32_t seed = m_seed ? *m_seed : std::random_device{}();
    const std::unique_ptr<DynamicBackgroundEffectBase> effect =
        GetEffectsManager().CreateBackgroundEffect(program, rect, seed);
    // Refused before the script is made: on a large sign it would take long.
    narrowCardWord(effect->ElementSlots(), "Elements");
    effect->MakeBinary();
    // Frames and script are read after MakeBinary, which produces them.
    info->IconPages = FramesToWordLists(effect->Frames, ClockMaker::OffColor(), colorCount);
    info->SetScript(*effect);
    info->DataSize = info->computeBackgroundDataSize();
    return info;
}
