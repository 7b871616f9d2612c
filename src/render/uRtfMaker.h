#pragma once

#include "EasyOleRichEdit.h"
#include "uColorFilter.h"
#include "uDataDefines.h"
#include "uVertAlignment.h"

#include <QString>

#include <cstdint>
#include <optional>

// Rich text → page images of a region's size, every page through the colour
// filter. Scroll mode (text regions) lays the text out as one line, its
// paragraphs one after another, and cuts it into screens of the region's
// width; page mode (rich-text items of
// picture-and-text regions) wraps a document into pages of the region's size
// over the unlit-LED colour, each aligned vertically.
//
// A maker owns its own document and works on the thread that calls it, so
// card files are made on a worker thread without the GUI thread. Page
// numbers are 1-based; a page outside 1 … page count is a null image.
//
// A maker uses the process's colour filter until it is given one: the
// preview's makers take the filter of their region's display, a card-file
// build's the filter of the display it builds.
class RtfMaker
{
public:
    RtfMaker(bool ScrollMode, bool MeasureLine);

    // The fill of the scroll screens (opaque ARGB).
    void SetBackgroundColor(std::uint32_t Argb);
    // Pages and recoloured documents follow `filter` from now on, not the
    // process's filter.
    void SetColorFilter(const TColorFilter &filter) { m_filter = filter; }

    // Each returns the page count of the new layout.
    int SetRtfText(const QString &Text, int Width, int Height);
    // Raises RichTextBudget::Exceeded when SetRtfText(Text, Width, …) would
    // refuse the text, without laying anything out; the maker's content is
    // then the text's.
    void CheckRtfText(const QString &Text, int Width);
    // Page mode prefers the companion FileName + ".rvf"; a file that cannot
    // be read leaves the maker without content (0 pages), not with an error.
    // A document beyond RichTextBudget raises RichTextBudget::Exceeded.
    int LoadRtfFile(const QString &FileName, int Width, int Height);
    int LoadRtfFileEx(const QString &FileName, int Width, int Height, int FitHeight, bool AutoFit);
    int Relayout(int Width, int Height);
    int Layout(int Width, int Height);

    // With ConvertColors false only pure black becomes the unlit-LED colour.
    // An unknown alignment raises QvError in scroll mode and counts as bottom
    // in page mode.
    TLedBitmap GetPage(int PageNo, TVertAlignment VertAlignment, bool ConvertColors);
    TLedBitmap GetScrollPage(int PageNo, TVertAlignment VertAlignment, bool ConvertColors);
    TLedBitmapDynArray GetAllPages(TVertAlignment VertAlignment);
    TLedBitmapDynArray GetAllScrollPages(TVertAlignment VertAlignment);

    // Scroll mode: nothing but white space; page mode: no text at all. A
    // picture is content.
    bool IsEmpty() const;

    int GetPageCount() const { return PageCount; }
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    bool IsScrollMode() const { return ScrollMode; }
    // Measured by scroll layouts of a maker made with MeasureLine: the empty
    // pixels after the text on the last screen, the tallest font's height.
    int GetTrailingBlankWidth() const { return TrailingBlankWidth; }
    int GetTextLineHeight() const { return TextLineHeight; }

    TEasyOleRichEdit &GetEdit() { return Edit; }

private:
    void loadIgnoringFailure(const QString &fileName);
    void loadDocument(const QString &fileName);
    TLedBitmap drawAlignedPage(int pageNo, TVertAlignment vertAlignment);
    TLedBitmap convertPage(TLedBitmap image, bool convertColors) const;
    const TColorFilter &filter() const;
    bool limitedPalette() const;

    TEasyOleRichEdit Edit;
    TRichTextBoxConveter Converter;
    TLedBitmap Background;
    int Width = 0;
    int Height = 0;
    int PageCount = 0;
    bool ScrollMode;
    int TrailingBlankWidth = 0;
    bool MeasureLine;
    int TextLineHeight = 0;
    std::optional<TColorFilter> m_filter;
};

// The maker that card-file builds use on their worker threads. It once sent
// each call to the GUI thread as a window message; it now owns a maker of its
// own on the calling thread, so it needs no GUI thread at all, and the colour
// filter of the build, so it reads nothing that the GUI thread changes. Use
// it on one thread.
class SafeRtfMaker
{
public:
    // The numbers of those messages, named where logs and notes refer to them.
    enum Message : std::uint16_t {
        WM_RTFMAKER_CREATE = 2049,
        WM_RTFMAKER_FREE = 2050,
        WM_RTFMAKER_SET_RTF = 2051,
        WM_RTFMAKER_GET_PAGES = 2052,
        WM_RTFMAKER_LOAD_FILE = 2053,
        WM_RTFMAKER_GET_REPORT_PAGES = 2054,
        WM_RTFMAKER_GET_BLANK_WIDTH = 2055,
        WM_RTFMAKER_GET_CHAR_HEIGHT = 2056,
    };

    SafeRtfMaker(bool ScrollMode, bool MeasureLine, const TColorFilter &filter);

    int SetRtfText(const QString &Text, int Width, int Height);
    TLedBitmapDynArray GetAllScrollPages(TVertAlignment VertAlignment);
    // FitHeight and AutoFit travel with the call and change nothing.
    int LoadRtfFile(const QString &FileName, int Width, int Height, int FitHeight, bool AutoFit);
    TLedBitmapDynArray GetAllPages(TVertAlignment VertAlignment);
    int GetTrailingBlankWidth() const;
    int GetTextLineHeight() const;

private:
    RtfMaker Maker;
};
