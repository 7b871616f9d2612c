/*
 * Lays the text out character by character and has the effect write each one's animation.
 * MakeBinary sets CharIndex and passes glyph and place to MakeCharBinary, which fills a
 * CharScript: Show and Hide write loci, and Finish appends the element. FrameCount must be set
 * before the first CharScript is made, because it fixes the number of loci. GetFrameBitmap makes
 * the script if needed and replays one frame of it.
 */
#include "uDynamicTextEffectBase.h"

#include "MessageText.h"
#include "QvError.h"
#include "uClockMaker.h"
#include "uFlashTextRegionInfo.h"

#include <cstdlib>

DynamicTextEffectBase::DynamicTextEffectBase(const TFlashTextRegionInfo &region) : Region(region)
{
}

TLedRect DynamicTextEffectBase::GetTextArea() const
{
    return Region.GetContentRect();
}

QPoint DynamicTextEffectBase::GetTextOrigin() const
{
    const QSize text = ClockMaker::MeasureText(Region.Text(), Region.Font());
    const QSize area = TextAreaSize();
    // Negative when the text is larger than the area, so the text then sticks out on both sides.
    return {(area.width() - text.width()) / 2, (area.height() - text.height()) / 2};
}

int DynamicTextEffectBase::CharCount() const
{
    return int(Region.Text().size());
}

std::uint32_t DynamicTextEffectBase::FontArgb() const
{
    return TLedColor::Create(Region.Font().Color).Argb;
}

TLedBitmap DynamicTextEffectBase::GetFrameBitmap(int frame, int &frameCount)
{
    const QSize area = TextAreaSize();
    if (!area.isEmpty())
        MakeBinary();
    frameCount = FrameCount;
    if (frame < 1 || frame > FrameCount || area.isEmpty())
        return {};
    // Preview frames count from 1 and card frames from 0.
    return ReplayFrame(frame - 1, area);
}

void DynamicTextEffectBase::MakeBinary()
{
    if (m_made)
        return;
    const QPoint origin = GetTextOrigin();
    int x = origin.x();
    const QString &text = Region.Text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Set before MakeCharBinary, since effects time their start by it and step errors name it.
        CharIndex = int(i + 1);
        const QString character(text.at(i));
        const TLedBitmap glyph = m_filter
            ? ClockMaker::MakeTextBitmap(Region.Font(), Region.Font().Color, character, *m_filter)
            : ClockMaker::MakeTextBitmap(Region.Font(), Region.Font().Color, character);
        MakeCharBinary(glyph, x, origin.y());
        // Advances by the width of the untransformed glyph, so the effect's icons don't change the
        // spacing.
        x += glyph.width();
    }
    if (Elements.isEmpty())
        FrameCount = 1;
    m_made = true;
}

QPoint DynamicTextEffectBase::CentringOffset(const TLedBitmap &glyph, const TLedBitmap &icon)
{
    // An icon larger than the glyph gets a negative offset: widths 16 and 21 give −5 / 2 = −2, as
    // division drops the fraction.
    return {(glyph.width() - icon.width()) / 2, (glyph.height() - icon.height()) / 2};
}

// --- CharScript --------------------------------------------------------------

DynamicTextEffectBase::CharScript::CharScript(DynamicTextEffectBase &effect, QPoint place) : m_effect(effect)
{
    m_element.X = place.x();
    m_element.Y = place.y();
    // One locus per frame after frame 0. A default locus lasts one frame and changes nothing, so
    // unset frames hold the last picture.
    m_element.Loci.resize(std::max(0, effect.FrameCount - 1));
}

void DynamicTextEffectBase::CharScript::checkFrame(int frame) const
{
    if (frame < 0 || frame >= m_effect.FrameCount)
        throw QvError(QStringLiteral("Flash text: frame %1 of a cycle of %2").arg(frame).arg(m_effect.FrameCount));
}

// Calls must go in frame order, because each step is measured from the offset of the call before.
void DynamicTextEffectBase::CharScript::Show(int frame, int icon, QPoint offset)
{
    checkFrame(frame);
    if (frame == 0) {
        m_element.Icon = icon;
        // Frame 0 moves the start itself and takes back the earlier offset, so showing frame 0
        // twice does not add both offsets.
        m_element.X += offset.x() - m_offset.x();
        m_element.Y += offset.y() - m_offset.y();
        m_offset = offset;
        return;
    }
    // From offset (2, 3) to (−1, 5) the step is (−3, 2).
    const QPoint step = offset - m_offset;
    if (!FitsStep(step.x()) || !FitsStep(step.y())) {
        // The message names the longer of the two ways.
        const int longest = std::abs(step.x()) >= std::abs(step.y()) ? step.x() : step.y();
        throw MessageError("Comm.FlashTextStepTooFar", "第%d个字符在一帧内要移动%d像素，控制卡每帧只能移动-128到127像素。",
                           {m_effect.CharIndex, longest});
    }
    m_element.Loci[frame - 1] = ScriptLocus::switchTo(icon, step);
    m_offset = offset;
}

void DynamicTextEffectBase::CharScript::Hide(int from, int to)
{
    for (int frame = from; frame < to; ++frame) {
        checkFrame(frame);
        if (frame == 0)
            m_element.Icon = ScriptLocus::NoIcon;
        else
            m_element.Loci[frame - 1] = ScriptLocus::hidden();
    }
}

void DynamicTextEffectBase::CharScript::Finish()
{
    m_effect.Elements.append(m_element);
}
