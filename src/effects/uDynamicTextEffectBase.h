#pragma once

#include "uColorFilter.h"
#include "uDynamicEffect.h"

#include <optional>

class TFlashTextRegionInfo;

// The base of the flash-text effects. Every character of the region's text is
// one element with icons of its own, in text order; each effect writes one
// character's animation in MakeCharBinary.
//
// The preview is the card's script played back (ReplayFrame), so what the
// preview shows is what the card is told: preview frame f is card frame
// f − 1.
//
// A character's place is the text centred on the region's content area (its
// inside of the flash border), each character at the sum of the widths of
// those before it. A transformed icon is centred on the character's place;
// each step goes from where the element is to where the next icon belongs, so
// a character comes back to its place however the halves were rounded. The
// waltz, whose icons come back the way they went, steps by half of each
// change instead, which brings it back as well.
class DynamicTextEffectBase : public DynamicEffect
{
public:
    explicit DynamicTextEffectBase(const TFlashTextRegionInfo &region);

    // The region whose text is animated (not owned).
    const TFlashTextRegionInfo &Region;
    // The character being made, 1-based.
    int CharIndex = 0;

    // The content rectangle of the region.
    TLedRect GetTextArea() const;
    // Where the first character starts, from the area's top-left corner.
    QPoint GetTextOrigin() const;
    // The characters of the text: its UTF-16 code units.
    int CharCount() const;
    // The font colour as opaque ARGB.
    std::uint32_t FontArgb() const;

    // Preview frame `frame` (1-based) of the content area's size; frameCount
    // receives FrameCount. Null past the last frame, before the first, or
    // for an area without pixels.
    TLedBitmap GetFrameBitmap(int frame, int &frameCount);

    // The script of every character; nothing the second time. A text without
    // characters has no element and a cycle of one (blank) frame.
    void MakeBinary() override;
    // The characters' glyphs go through `filter` (the one of the region's
    // display) instead of the shared filter.
    void SetColorFilter(const TColorFilter &filter) { m_filter = filter; }

    // The icons and element of character CharIndex: `glyph` is its image and
    // (x, y) its place.
    virtual void MakeCharBinary(const TLedBitmap &glyph, int x, int y) = 0;

protected:
    // One character's element as it is written: a locus for each card frame
    // 1 … FrameCount − 1, each leaving everything as it is until set.
    class CharScript
    {
    public:
        CharScript(DynamicTextEffectBase &effect, QPoint place);

        // Shows `icon` from card frame `frame` on, its top-left corner at
        // `offset` from the place. A step that the card cannot make in one
        // frame raises an error naming the character.
        void Show(int frame, int icon, QPoint offset = {});
        // Nothing shown at the card frames from `from` up to before `to`.
        void Hide(int from, int to);
        // Appends the element to the effect's elements.
        void Finish();

    private:
        void checkFrame(int frame) const;

        DynamicTextEffectBase &m_effect;
        ScriptElement m_element;
        QPoint m_offset;
    };

    // Where `icon` goes so that it is centred on the place of `glyph`:
    // ((w − w′) div 2, (h − h′) div 2).
    static QPoint CentringOffset(const TLedBitmap &glyph, const TLedBitmap &icon);
    // Icons of the text area's size.
    QSize TextAreaSize() const { return GetTextArea().GetSize(); }

private:
    std::optional<TColorFilter> m_filter;
    bool m_made = false;
};
