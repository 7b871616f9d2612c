#pragma once

#include "uDataDefines.h"

#include <QList>
#include <QPoint>
#include <QSize>

#include <cstdint>

// A card animates flash text and a program's dynamic background by itself
// from a script: small bitmaps (icons), elements that each place an icon, and
// per element the steps (loci) that move it and switch its icon frame by
// frame. An element's own place and icon are frame 0 of a cycle; its loci,
// taken in order with their repeat counts, give frames 1, 2, …
//
// The script is kept here in plain integers; the matrices turn it into the
// card's records, refusing any value that does not fit its field.

// One step of an element. For RepeatCount frames (0 counts as one) the element
// moves by (StepX, StepY) each frame. With IconSwitch it shows Icon from this
// frame on; Icon NoIcon without a switch hides it until a later switch.
struct ScriptLocus
{
    static constexpr int NoIcon = -1;

    int Icon = 0;
    std::int8_t StepX = 0;
    std::int8_t StepY = 0;
    bool IconSwitch = false;
    int RepeatCount = 0;

    int frames() const { return RepeatCount > 0 ? RepeatCount : 1; }

    // Shows `icon` from here on after a step of `step`.
    static ScriptLocus switchTo(int icon, QPoint step = {});
    // Shows nothing.
    static ScriptLocus hidden();
    // Moves by `step` each frame for `repeatCount` frames, the icon kept.
    static ScriptLocus move(QPoint step, int repeatCount);
};

// An icon at a start position (pixels from the top-left corner of the
// animated area; it may lie outside) and the element's steps.
struct ScriptElement
{
    int X = 0;
    int Y = 0;
    // The icon shown at frame 0, or NoIcon.
    int Icon = ScriptLocus::NoIcon;
    QList<ScriptLocus> Loci;

    // 1 + the frames of every locus.
    int frameCount() const;
};

// What every card-side effect makes: the script and its cycle's length.
// An effect object makes its script once.
class DynamicEffect
{
public:
    DynamicEffect() = default;
    virtual ~DynamicEffect() = default;
    DynamicEffect(const DynamicEffect &) = delete;
    DynamicEffect &operator=(const DynamicEffect &) = delete;

    // The largest step a locus can hold each way.
    static constexpr int MaxStep = 127;
    static constexpr int MinStep = -128;

    // Frames of one cycle.
    int FrameCount = 0;
    // The icons, in icon order (index = icon number); 32-bit ARGB, opaque.
    TLedBitmapDynArray Frames;
    QList<ScriptElement> Elements;

    // Makes the script.
    virtual void MakeBinary() = 0;

    // What the card shows at `frame` (0-based) of the cycle on an area of
    // `size`: the unlit colour, and every shown element's icon where its steps
    // have taken it, later elements over earlier ones.
    TLedBitmap ReplayFrame(int frame, QSize size) const;

    static bool FitsStep(int step) { return step >= MinStep && step <= MaxStep; }
    // An image of `size` filled with the unlit-LED colour.
    static TLedBitmap MakeUnlitImage(QSize size);
    // An image of `size` filled with `argb`.
    static TLedBitmap MakeFilledImage(QSize size, std::uint32_t argb);

protected:
    // Appends `icon` to Frames and returns its icon number.
    int AddIcon(const TLedBitmap &icon);
};
