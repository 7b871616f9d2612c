#pragma once

#include "uDataDefines.h"
#include "uRegionInfo.h"

#include <QList>
#include <QString>

#include <memory>

class ByteReader;
class ByteWriter;

// What the region kinds share: their records' length-prefixed texts, the
// default font, the unlit background, the clone of a region through its own
// record, and the one place where a kind's text is drawn.

// A list of colour lists: entry j holds the colours of text line j.
using TLedColorLists = QList<TLedColorList>;

namespace RegionKind {

// A signed 32-bit byte count n, then n bytes of the text in code page 936.
void WriteLengthText(ByteWriter &writer, const QString &text);
QString ReadLengthText(ByteReader &reader);
// The 171-byte font record followed by the length-prefixed text, as the clock,
// watch, timing, flash-text and temperature records begin; the text read is
// cut at its first zero.
void WriteFontAndText(ByteWriter &writer, const TLedFontRecord &font, const QString &text);
void ReadFontAndText(ByteReader &reader, TLedFontRecord &font, QString &text);
// The byte count n of the text in code page 936.
qsizetype AnsiLength(const QString &text);
// The text up to its first zero character, as the records hold texts.
QString CutAtZero(const QString &text);

// The language handler's default face name and size, in red.
TLedFontRecord DefaultFont();
// `lines` lists of `perLine` red colours.
TLedColorLists RedColorLists(int lines, int perLine);

// Sets item `item` of colour list `line`; nothing when the lists are shorter.
void SetLineColor(TLedColorLists &colors, int line, int item, std::int32_t color);

// Fills the bitmap with the colour of an unlit LED.
void FillUnlit(TLedBitmap &bitmap);
// The colour of an unlit LED as opaque ARGB, the background the rich-text
// makers fill their screens with.
std::uint32_t UnlitArgb();
// Draws `page` over the bitmap with its top-left corner at (0, 0).
void DrawAtOrigin(TLedBitmap &bitmap, const TLedBitmap &page);
// Logs an error that kept a region's content from being shown: the preview
// shows nothing instead, and the card-file build reports the error itself.
void LogContentError(const TRegionInfo &region, const QString &message);

// A text whose RTF source holds this many characters, or a document whose
// file holds this many bytes, is laid out for the preview on a worker thread
// (TPreviewPages), whose pages arrive while the window goes on; laid out on
// the window's thread it would stop the window at every edit. Shorter ones
// are laid out at once and their pages drawn as they are shown.
inline constexpr qsizetype BackgroundLayoutFrom = 16 * 1024;
// A shorter text too is laid out on a worker when it would be laid out
// taller than this many pixels, or cost this much work
// (RichTextEstimate::Estimate): a short unbroken run in a narrow region.
inline constexpr qint64 WindowLayoutHeight = 100'000;
inline constexpr qint64 WindowLayoutWork = 10'000'000;

// The size of the region's content bitmap: the canvas's when there is one,
// else the content rectangle's.
QSize ContentSize(const TRegionInfo &region);

// The value text of a temperature region, drawn with a gap of 5
// pixels: without the fixed text, an empty first line keeps the values on
// line 1, where their colours are. A fixed text with no value after it
// goes where DrawFixedTextAlone puts it.
void DrawValueText(TLedBitmap &bitmap, QString text, bool fixedTextShown, const TLedColorLists &colors,
                   bool twoLine, const TLedFontRecord &font);

// The region's content drawn into its FrameBitmap (sized like the content),
// as a new bitmap.
TLedBitmap RenderFrame(TRegionInfo &region);

// Goes to `page` and repaints when it is another page within 1 … PageCount.
void GoToPage(TRegionInfo &region, int page);

// When `text` (a temperature's display text) is the
// fixed text alone, draws it as the card's background has it, followed by
// the gap of the layout (`gap` pixels, below it when `stacked`), and
// returns true; else draws nothing and returns false.
bool DrawFixedTextAlone(TLedBitmap &bitmap, const QString &text, bool fixedTextShown, const TLedFontRecord &font,
                        bool stacked, int gap);

// Draws `text` into the bitmap: lines at LF, pieces at TAB coloured from
// `colors`, centred. Stacked when `multiLine`, else side by
// side `spacing` pixels apart; a text without LF is one centred line in the
// font's colour.
void DrawRegionText(TLedBitmap &bitmap, const QString &text, const TLedColorLists &colors, bool multiLine,
                    int spacing, const TLedFontRecord &font);

// Stores `value` when it differs, then reports the change and repaints.
template <typename T>
void ChangeField(TRegionInfo &region, T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Notify(region.OnChange(), &region);
    region.Repaint();
}

// Stores `value` whether it changed or not, then reports the change and repaints.
template <typename T>
void ReplaceField(TRegionInfo &region, T &field, const T &value)
{
    field = value;
    Notify(region.OnChange(), &region);
    region.Repaint();
}

// A new region of the same class on the same canvas owner, sized to the
// program area, with the region's name and geometry, reading the record the
// region writes.
template <typename Kind>
std::unique_ptr<TRegionInfo> CloneThroughRecord(const Kind &source)
{
    const TWinRect &area = source.ProgramArea();
    auto copy = std::make_unique<Kind>(source.CanvasOwner(), &source.BaseInfo(), nullptr,
                                       area.Right - area.Left + 1, area.Bottom - area.Top + 1);
    const QByteArray record = source.SaveToBytes();
    copy->LoadFromBytes(record, 0, record.size());
    return copy;
}

} // namespace RegionKind
