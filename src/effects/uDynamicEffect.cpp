/*
 * Builds the steps of a script and plays them back. ReplayFrame asks stateAt for each element's
 * position and icon at the frame, then draws the icons in element order. Playback starts from
 * frame 0 on each call and keeps no state between frames, so frames can be asked for in any order.
 */
#include "uDynamicEffect.h"

#include "LedText.h"
#include "uClockMaker.h"

#include <QPainter>

ScriptLocus ScriptLocus::switchTo(int icon, QPoint step)
{
    ScriptLocus locus;
    locus.Icon = icon;
    // The cast would wrap a value outside −128 … 127, so callers must check or cut the step first.
    locus.StepX = std::int8_t(step.x());
    locus.StepY = std::int8_t(step.y());
    locus.IconSwitch = true;
    return locus;
}

ScriptLocus ScriptLocus::hidden()
{
    ScriptLocus locus;
    // IconSwitch stays false; NoIcon alone marks the locus as hiding.
    locus.Icon = NoIcon;
    return locus;
}

ScriptLocus ScriptLocus::move(QPoint step, int repeatCount)
{
    // Icon stays 0 with IconSwitch false, which stateAt reads as no change rather than as icon 0.
    ScriptLocus locus;
    locus.StepX = std::int8_t(step.x());
    locus.StepY = std::int8_t(step.y());
    locus.RepeatCount = repeatCount;
    return locus;
}

int ScriptElement::frameCount() const
{
    int frames = 1;
    for (const ScriptLocus &locus : Loci)
        frames += locus.frames();
    return frames;
}

namespace {

struct ElementState
{
    QPoint Position;
    int Icon = ScriptLocus::NoIcon;
};

// Adds up the loci until `frame` is reached; frame 0 is the element's own place and icon.
ElementState stateAt(const ScriptElement &element, int frame)
{
    ElementState state{{element.X, element.Y}, element.Icon};
    int reached = 0;
    for (const ScriptLocus &locus : element.Loci) {
        if (reached >= frame)
            break;
        // A locus may be used in part: a move of 10 frames, asked for at frame 4, adds 4 steps.
        const int frames = std::min(locus.frames(), frame - reached);
        state.Position += QPoint(locus.StepX, locus.StepY) * frames;
        // A plain move must not touch the icon, so a hidden element stays hidden while it moves.
        if (locus.IconSwitch || locus.Icon == ScriptLocus::NoIcon)
            state.Icon = locus.Icon;
        reached += frames;
    }
    return state;
}

} // namespace

TLedBitmap DynamicEffect::ReplayFrame(int frame, QSize size) const
{
    TLedBitmap result = MakeUnlitImage(size);
    QPainter painter(&result.image());
    LedText::preparePainter(painter);
    // An icon's unlit pixels are part of it: the card puts the whole icon.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const ScriptElement &element : Elements) {
        const ElementState state = stateAt(element, frame);
        // Leaves out hidden elements, whose NoIcon is −1, and numbers without an icon.
        if (state.Icon >= 0 && state.Icon < Frames.size())
            painter.drawImage(state.Position, Frames.at(state.Icon).image());
    }
    return result;
}

TLedBitmap DynamicEffect::MakeUnlitImage(QSize size)
{
    return MakeFilledImage(size, ClockMaker::OffColor().Argb);
}

TLedBitmap DynamicEffect::MakeFilledImage(QSize size, std::uint32_t argb)
{
    TLedBitmap image(LedText::makeImage(size.width(), size.height(), true));
    image.image().fill(argb);
    return image;
}

int DynamicEffect::AddIcon(const TLedBitmap &icon)
{
    Frames.append(icon);
    return int(Frames.size() - 1);
}
