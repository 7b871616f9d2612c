/*
 * Turns moving shapes into a card script in two stages: InitElements fills the slots of
 * ElementInfos, then MakeBinary copies the started ones to Elements. An effect can hand RunPasses
 * a function that moves its shapes with NextDirection and reports each through RecordPass or
 * RecordHidden. The effect must raise SpawnCount itself, since that is what ends the passes. LastX
 * and LastY carry the card's position from one pass to the next.
 */
#include "uDynamicBackgroundEffectBase.h"

#include "LedText.h"
#include "MessageText.h"
#include "QvError.h"

#include <QPainter>

#include <algorithm>

const int DynamicBackgroundEffectBase::DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int DynamicBackgroundEffectBase::DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

namespace {

constexpr int ElementSide = 64;
constexpr int BlankIconSide = 8;

// Rounds up, so a started 64 × 64 block counts whole: 128 × 65 = 8320 pixels give 3 elements. An
// empty area gives 0.
int ceilDiv(std::int64_t value, std::int64_t divisor)
{
    return value <= 0 ? 0 : int((value + divisor - 1) / divisor);
}

} // namespace

DynamicBackgroundEffectBase::DynamicBackgroundEffectBase(const TLedRect &area, std::uint32_t seed)
    : Area(area), m_random(seed)
{
    ElementCount = ceilDiv(std::int64_t(area.Width) * area.Height, ElementSide * ElementSide);
    SpawnLimit = 4 * std::int64_t(ElementCount);
}

void DynamicBackgroundEffectBase::MakeBinary()
{
    // The slots are sized before InitElements runs, so an effect must set GroupCount and
    // ElementCount earlier, as in its constructor.
    ElementInfos = QList<ElementInitialInfo>(qsizetype(std::max<std::int64_t>(0, ElementSlots())));
    InitElements();
    for (qsizetype i = 0; i < ElementInfos.size(); ++i) {
        const ElementInitialInfo &info = ElementInfos.at(i);
        if (!info.Started)
            continue;
        // Without ElementIcons the icon number is the slot's, not the place in Elements, so a
        // skipped slot does not shift the later icons.
        Elements.append({info.X, info.Y, ElementIcons ? info.Icon : int(i), info.Loci});
    }
    if (Elements.isEmpty())
        FrameCount = 1;
    else if (!FixedFrameCount)
        FrameCount = Elements.first().frameCount();
}

int DynamicBackgroundEffectBase::RandomInt(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

int DynamicBackgroundEffectBase::AddBlankIcon()
{
    return AddIcon(MakeUnlitImage({BlankIconSide, BlankIconSide}));
}

TLedBitmap DynamicBackgroundEffectBase::FilledShape(QSize size, const QPainterPath &path)
{
    TLedBitmap image = MakeUnlitImage(size);
    QPainter painter(&image.image());
    LedText::preparePainter(painter);
    QPainterPath filled = path;
    // Overlapping parts of the path stay filled; the default odd-even rule would leave holes in
    // them.
    filled.setFillRule(Qt::WindingFill);
    painter.fillPath(filled, QColor::fromRgba(Red));
    painter.end();
    return image;
}

TLedBitmap DynamicBackgroundEffectBase::OutlinedShape(QSize size, const QPainterPath &path, qreal penWidth)
{
    TLedBitmap image = MakeUnlitImage(size);
    QPainter painter(&image.image());
    LedText::preparePainter(painter);
    painter.strokePath(path, QPen(QColor::fromRgba(Red), penWidth));
    painter.end();
    return image;
}

void DynamicBackgroundEffectBase::PlaceElement(int slot, int x, int y, int icon, const QList<ScriptLocus> &loci)
{
    ElementInitialInfo &info = ElementInfos[slot];
    info.X = info.LastX = x;
    info.Y = info.LastY = y;
    info.Icon = icon;
    info.Loci = loci;
    info.Started = true;
}

void DynamicBackgroundEffectBase::RecordPass(int slot, int x, int y, int size,
                                             const std::function<TLedBitmap(int size)> &drawIcon)
{
    size = std::max(0, size);
    // Icons are shared by size alone, so drawIcon must draw the same shape for a given size
    // throughout the effect.
    auto found = SizeIcons.find(size);
    if (found == SizeIcons.end())
        found = SizeIcons.emplace(size, size == 0 ? AddBlankIcon() : AddIcon(drawIcon(size))).first;
    const int icon = found->second;

    ElementInitialInfo &info = ElementInfos[slot];
    if (!info.Started) {
        PlaceElement(slot, x, y, icon, {});
        return;
    }
    // LastX and LastY stay as they are, so the next visible pass steps from where the element was
    // hidden.
    if (size == 0) {
        info.Loci.append(ScriptLocus::hidden());
        return;
    }
    // The card adds the steps up: the position it has is the sum of those
    // written, so a step cut to the card's range is caught up later.
    const QPoint step(std::clamp(x - info.LastX, MinStep, MaxStep), std::clamp(y - info.LastY, MinStep, MaxStep));
    // Advances by the cut step, not to the target: a way of 200 pixels is written as 127, then 73
    // if the target stays.
    info.LastX += step.x();
    info.LastY += step.y();
    info.Loci.append(ScriptLocus::switchTo(icon, step));
}

void DynamicBackgroundEffectBase::RecordHidden(int slot)
{
    // The hidden pass still takes a frame, which keeps this slot in time with the others.
    ElementInfos[slot].Loci.append(ScriptLocus::hidden());
}

void DynamicBackgroundEffectBase::RunPasses(const std::function<void()> &pass)
{
    for (int passes = 0; SpawnCount < SpawnLimit; ++passes) {
        // With RecordPass the first pass is the start frame and each later one adds a locus, so
        // passes equal frames.
        if (passes >= MaxCardCount)
            throw MessageError("Comm.BackgroundTooManyFrames", "动态背景需要超过%d帧，超出控制卡允许的帧数。", {MaxCardCount});
        pass();
    }
}

int DynamicBackgroundEffectBase::NextDirection(DirectionRun &run, bool lifelong)
{
    if (run.Remaining <= 0) {
        run.Digit = RandomInt(8);
        // A short run lasts 5 to 14 passes, the present one included.
        run.Remaining = lifelong ? std::max(W(), H()) : RandomInt(10) + 5;
    }
    --run.Remaining;
    return run.Digit;
}
