#pragma once

#include "uClockMaker.h"

#include <QDateTime>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <array>
#include <optional>

class TClockRegionInfo;

// A digital clock as the card shows it. The card draws the date, week day and
// time itself: onto a background that holds the fixed text and the separators
// ("/", ":", "年" …) with blank cells where the digits and the week day go, it
// copies glyphs from three tables (the digits in the date colour, the week-day
// names, the digits in the time colour) to the cells' positions. The card data
// is made of this layout and the preview draws the clock from it, so that the
// preview shows the pixels the sign lights.
//
// The layout depends only on the region: every digit cell is as wide as the
// digit glyph box (the widest digit), the week day takes one cell as wide as
// the widest name of its week format, and the texts are laid out for a fixed
// moment whose every number field has two digits. A clock built on a Sunday
// is the same as one built on a Wednesday, and a later week day's name never
// runs into the part after it.
class ClockLayout
{
public:
    // Lays out the region's clock on a content area of `content`; `filter` is
    // the one of the region's sign.
    ClockLayout(const TClockRegionInfo &region, QSize content, const TColorFilter &filter);

    // The characters drawn into the background; every other character of a
    // clock text is a cell the card fills.
    static const QStringList &Separators();
    // The moment whose texts the layout is made of.
    static QDateTime LayoutMoment();
    // Whether the card writes the seconds: the formats of the list with
    // seconds, whatever the format text holds.
    static bool ShowsSeconds(const TClockRegionInfo &region);

    const TLedBitmap &Background() const { return m_background; }
    const TGlyphSet &DateGlyphs() const { return m_dateGlyphs; }
    const TGlyphSet &WeekGlyphs() const { return m_weekGlyphs; }
    const TGlyphSet &TimeGlyphs() const { return m_timeGlyphs; }

    // Where the card writes two digits each of the year's hundreds, the
    // year's last two digits, the month and the day; the week day's name;
    // two digits each of the hour, minute and second. Inside the content
    // area; none where the clock has no such cell.
    const std::array<std::optional<QPoint>, 4> &DatePositions() const { return m_datePositions; }
    const std::optional<QPoint> &WeekPosition() const { return m_weekPosition; }
    const std::array<std::optional<QPoint>, 3> &TimePositions() const { return m_timePositions; }

    // The clock at `moment` as the sign shows it: the background with the
    // glyphs of that moment at their positions, over the whole of `bitmap`
    // (the size of the content area laid out).
    void Draw(TLedBitmap &bitmap, const QDateTime &moment) const;

private:
    TLedBitmap m_background;
    TGlyphSet m_dateGlyphs;
    TGlyphSet m_weekGlyphs;
    TGlyphSet m_timeGlyphs;
    std::array<std::optional<QPoint>, 4> m_datePositions;
    std::optional<QPoint> m_weekPosition;
    std::array<std::optional<QPoint>, 3> m_timePositions;
    bool m_showsSeconds = false;
};
