#pragma once

#include "RegionKindSupport.h"
#include "PreviewPages.h"
#include "uRegionInfo.h"
#include "uRtfMaker.h"

#include <QString>

class QTextDocument;

#include <memory>

// Rich text shown as a running subtitle: laid out on one line without
// wrapping and cut into pages of the region's content width, which the sign
// shows one after another.
//
// The region lays a short text out with a scroll-mode maker of its own, on
// the thread that owns the region (the GUI thread for the preview), and draws
// each page when it is shown. A long text (RegionKind::BackgroundLayoutFrom)
// is laid out on a worker thread whose pages arrive one after another
// (TPreviewPages): the preview shows the pages ready so far and picks up the
// others as they come, so that it holds every page the card gets without
// stopping the window. A card-file build on a worker thread gets the pages
// from MakeScrollPages instead, which needs nothing of the region's maker or
// of the GUI thread.
//
// A region read from a project keeps its text unlaid until it is first drawn
// (or its page is chosen): a project of many long texts opens at the speed of
// reading its records, and only the regions shown pay for their layout.
class TTextRegionInfo : public TRegionInfo
{
public:
    // The size of the kind's own record part without its text.
    static constexpr qsizetype OwnPartSize = 12;

    // A text's pages as the card data need them.
    struct ScrollPages
    {
        TLedBitmapDynArray Pages;
        // Empty pixels after the text on the last page.
        int TrailingBlank = 0;
        // The height of the tallest character of the text; 0 when there is none.
        int LineHeight = 0;
    };

    // Lays `rtf` out as one line cut into pages of width × height, each
    // vertically aligned and through `filter` (the build's), and measures it;
    // runs on the calling thread with a maker of its own. An error of the
    // maker (an alignment the maker does not know, a page it cannot make) is
    // raised as QvError, so that a build fails with its message instead of
    // sending no pages.
    static ScrollPages MakeScrollPages(const QString &rtf, int width, int height, TVertAlignment vertAlignment,
                                       const TColorFilter &filter);

    TTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);

    // Alignment left, vertical alignment centred; its changes are the region's.
    TRtfInfo RtfInfo;

    // The RTF source of the text.
    const QString &Rtf() const { return m_rtf; }
    // The editor's plain text after an edit, the RTF source after a load;
    // only ever tested for being empty.
    const QString &PlainText() const { return m_plainText; }

    // Reports OnChange when the text differs, then lays it out again.
    void SetRtfText(const QString &text);
    // The region's document with its text replaced by `text` (a paragraph a
    // line), in the format of its first character and of its first
    // paragraph: a new text that looks as the old one did.
    QString RtfWithText(const QString &text) const;
    // The text the region shows, as plain text, its paragraphs one a line.
    QString TextOfLines() const;
    // Raises RichTextBudget::Exceeded when the region could not lay `rtf`
    // out, as its editor refuses such a text.
    void CheckLayout(const QString &rtf) const;
    // What the region's one moving line cannot show of a document: a table
    // would draw as one line of its rows and leave pages dark; paragraphs and
    // line breaks inside one show as spaces (the mark that ends the last
    // paragraph is no break).
    static bool HoldsTable(const QTextDocument &document);
    static bool BreaksLines(const QTextDocument &document);
    // Whether the text shows nothing (no text, or only blanks); a picture is
    // content. The send pre-check leaves an empty region out.
    bool IsEmpty() const;

    // True from loading a text until its first layout.
    bool LayoutPending() const { return m_layoutPending; }

    void SetPage(int page) override;
    void Repaint() override;
    // While a long text is laid out, the page after the last one ready is a
    // null frame until it arrives: the preview waits for it (the window goes
    // on) rather than starting again before the sign would.
    TLedBitmap NextFrame() override;
    // Takes the editor's text when one is given, lays the text out again
    // (back to page 1, OnPageChange) and repaints.
    void UpdateContent(const IRichTextEditor *editor) override;
    std::unique_ptr<TRegionInfo> Clone() const override;
    TLayoutProgress GetLayoutProgress() const override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    // Page `Page` of the layout; null when there is nothing to show or the
    // maker failed (logged: the preview shows the unlit colour instead).
    TLedBitmap currentPage();
    // Lays the text out, at once or on a worker: PageCount, back to page 1.
    // With `keepShown` the pages of a layout on a worker stay shown until
    // the new layout's first page arrives.
    void layOut(bool keepShown);
    bool layoutIsCostly();
    // The layout a load deferred, made now and announced (OnPageChange).
    void layOutIfPending();
    // The page settings the preview needs now.
    TPageSettings pageSettings() const;
    // Starts the worker's layout of the text with the settings of now.
    void startBackgroundLayout(bool keepShown);

    bool m_loaded = false;
    bool m_layoutPending = false;
    RtfMaker m_maker{true, false};
    QString m_rtf;
    QString m_plainText;
    // Pages of the last layout; 0 when it failed.
    int m_layoutPages = 0;
    // A long text's pages, made on a worker; not in use for a short text,
    // whose pages m_maker draws.
    TPreviewPages m_pages{[this] { PreviewPagesArrived(m_pages); }};
};
