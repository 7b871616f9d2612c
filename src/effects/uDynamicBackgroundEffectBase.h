#pragma once

#include "uDynamicEffect.h"

#include <QPainterPath>

#include <cstdint>
#include <functional>
#include <map>
#include <random>

// One element of a background as it is being written: its start and, while
// it moves, where the card has it after the last step written.
struct ElementInitialInfo
{
    int Icon = 0;
    int X = 0;
    int Y = 0;
    int LastX = 0;
    int LastY = 0;
    // The start has been recorded.
    bool Started = false;
    QList<ScriptLocus> Loci;
};

// The base of the dynamic-background effects: shapes that move over the whole
// screen of the sign (the area, W × H; positions from its top-left corner).
// Shapes are drawn in red on the unlit colour; icons of equal size are shared.
//
// Random numbers come from the effect's own generator, seeded once when the
// effect is made: the same seed gives the same script, and effects built at
// the same time share nothing.
class DynamicBackgroundEffectBase : public DynamicEffect
{
public:
    // The card's counts are 16-bit.
    static constexpr int MaxCardCount = 65535;
    static constexpr std::uint32_t Red = 0xFFFF0000;

    DynamicBackgroundEffectBase(const TLedRect &area, std::uint32_t seed);

    // Size → icon number of the icon drawn for that size.
    std::map<int, int> SizeIcons;
    // InitElements sets FrameCount itself.
    bool FixedFrameCount = false;
    // An element shows the icon its ElementInitialInfo names, else the icon
    // of its own index.
    bool ElementIcons = false;
    int GroupCount = 1;
    // One element per 64 × 64 pixels unless the effect says otherwise.
    int ElementCount = 0;
    // The particle effects make passes until they have started this many particles.
    std::int64_t SpawnLimit = 0;
    std::int64_t SpawnCount = 0;
    TLedRect Area;
    QList<ElementInitialInfo> ElementInfos;

    // The elements the effect will make.
    std::int64_t ElementSlots() const { return std::int64_t(GroupCount) * ElementCount; }

    // Fills ElementInfos through InitElements and turns them into the
    // script. An element never started is left out; without elements the
    // cycle is one frame.
    void MakeBinary() override;

    // An unlit image of `size` with `path` filled in red (nonzero winding).
    static TLedBitmap FilledShape(QSize size, const QPainterPath &path);
    // An unlit image of `size` with `path` outlined in red, `penWidth` wide.
    static TLedBitmap OutlinedShape(QSize size, const QPainterPath &path, qreal penWidth);

protected:
    // Draws the icons and writes every element's start and loci.
    virtual void InitElements() = 0;

    int W() const { return Area.Width; }
    int H() const { return Area.Height; }
    bool HasArea() const { return W() > 0 && H() > 0; }

    // An integer in 0 … n − 1; 0 when n ≤ 0.
    int RandomInt(int n);

    // The icon of a shape that shrank to nothing: 8 × 8 and unlit.
    int AddBlankIcon();

    // Slot `slot` starts at (x, y) with `icon` and moves by one locus.
    void PlaceElement(int slot, int x, int y, int icon, const QList<ScriptLocus> &loci);

    // One pass of a moving shape in slot `slot`, at (x, y) with size `size`:
    // the icon for that size (made by `drawIcon` the first time; the blank
    // icon for a size ≤ 0); the start the first time, else a locus that
    // shows the icon after the step from where the card has the element. A
    // step is at most 127 pixels each way; a longer way is caught up on the
    // following passes.
    void RecordPass(int slot, int x, int y, int size, const std::function<TLedBitmap(int size)> &drawIcon);
    // A pass in which slot `slot` shows nothing.
    void RecordHidden(int slot);

    // Runs passes while SpawnCount < SpawnLimit; more passes than the card's
    // 16-bit frame count raise an error.
    void RunPasses(const std::function<void()> &pass);

    // The eight compass steps, north first and clockwise.
    static const int DX[8];
    static const int DY[8];

    // A direction that lasts a run of passes: a new digit 0 … 7 is drawn when
    // the run is over, then its length.
    struct DirectionRun
    {
        int Digit = 0;
        int Remaining = 0;
    };
    // The direction of this pass; `lifelong` runs last max(W, H) passes,
    // others RandomInt(10) + 5.
    int NextDirection(DirectionRun &run, bool lifelong);
    // An empty run: the next pass draws a new direction.
    static void ResetDirection(DirectionRun &run) { run.Remaining = 0; }

private:
    std::mt19937 m_random;
};
