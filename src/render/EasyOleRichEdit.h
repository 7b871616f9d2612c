#pragma once

#include "uDataDefines.h"
#include "uVertAlignment.h"

#include <QRect>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RichTextFormatter;

// One format-range request: lay out the characters from First up to End
// (−1: to the end of the text) as whole lines of Rect's width, as many as fit
// into Rect's height and at least one, and, when rendering, draw them on
// Surface with the first line's top at Rect's top. Rect is in the surface's
// pixels, except that it may be wider than the surface: SurfaceLeft is the x
// of Rect's coordinates that the surface's left edge shows (a window of a
// long scroll line). After the request Rect holds the area actually used.
struct TFormatRange
{
    QImage *Surface = nullptr;
    QRect Rect;
    int First = 0;
    int End = -1;
    int SurfaceLeft = 0;
};

// The system's rich-text edit control without a window: a QTextDocument with
// its content and selection exchanged as RTF, line and character spacing of
// the selection in pixels, and a vertical alignment kept for its users. The
// editing widget of the option frames wraps one; the rich-text makers keep a
// hidden one as their layout source, on whichever thread they run.
//
// Text without formats of its own is red 宋体, as the control's font is.
class TEasyOleRichEdit
{
public:
    TEasyOleRichEdit();
    ~TEasyOleRichEdit();
    TEasyOleRichEdit(const TEasyOleRichEdit &) = delete;
    TEasyOleRichEdit &operator=(const TEasyOleRichEdit &) = delete;

    QTextDocument &document() { return *m_document; }
    const QTextDocument &document() const { return *m_document; }

    // The whole content as RTF; writing replaces it. Text that is not RTF is
    // taken as plain text, as the control takes it; RTF that cannot be read
    // raises QvError, and text beyond RichTextBudget at the document's
    // target raises RichTextBudget::Exceeded and leaves the control empty.
    QString GetRTF() const;
    void SetRTF(const QString &rtf);
    // The selection as RTF; writing replaces the selection and keeps its
    // start and length.
    QString GetSelectedRTF() const;
    void SetSelectedRTF(const QString &rtf);
    // Replaces the selection by `part`, its pictures with them. Raises
    // RichTextBudget::Exceeded, changing nothing, when the document would
    // then be beyond its budget at its target.
    void InsertDocument(QTextDocument &part);
    // Replaces the selection with the document in `rtf` (an imported file),
    // whose paragraphs stay paragraphs: none of them runs into the text
    // before or after the selection. The caret then follows the document.
    // Raises RichTextBudget::Exceeded, changing nothing, as InsertDocument.
    void InsertRtfParagraphs(const QString &rtf);

    // Exact line spacing of the selected paragraphs in pixels. Reading gives
    // the font's height + 4 where no spacing is set; writing does nothing for
    // a value ≤ 0 or an empty selection.
    int GetLineSpace() const;
    void SetLineSpace(int value);
    // Character spacing of the selection in points (20 twips each, the unit
    // of the spin edits). Reading gives the first spacing set in the
    // selection, 0 for none or a negative one.
    int GetWordSpace() const;
    void SetWordSpace(int value);

    TVertAlignment GetVertAlignment() const { return m_vertAlignment; }
    void SetVertAlignment(TVertAlignment value) { m_vertAlignment = value; }

    // Raised when SetSelection moves the selection to another range.
    std::function<void()> OnSelectionRealChange;

    const QTextCursor &Selection() const { return m_cursor; }
    int GetSelStart() const { return m_cursor.selectionStart(); }
    int GetSelLength() const { return m_cursor.selectionEnd() - m_cursor.selectionStart(); }
    // Selects `length` characters from `start`, both cut to the text.
    void SetSelection(int start, int length);

    // The plain text, pictures as U+FFFC, paragraphs ended by "\n".
    QString GetText() const;
    bool IsEmpty() const { return m_document->isEmpty(); }
    void Clear();
    // Replaces the content by a file's: RTF, or plain text in the ANSI code
    // page. Raises QvError ("Comm.OpenRtfFail" with the reason) when the file
    // cannot be read, is no regular file or is larger than
    // RtfReader::MaxFileSize, and RichTextBudget::Exceeded as SetRTF does.
    void LoadFromFile(const QString &fileName);
    // Whether the content that SetRTF or LoadFromFile read last had groups
    // nested too deep to keep their formatting (RtfReader::MaxGroupDepth).
    bool FlattenedDeepGroups() const { return m_flattenedDeepGroups; }

    // The format-range request; returns the first character not laid out.
    int FormatRange(TFormatRange &range, bool render);
    // Measuring services of the same layout (see RichTextFormatter).
    RichTextFormatter &Formatter() { return *m_formatter; }

private:
    void setPlainText(const QString &text);
    // Whether groups nested too deep were flattened.
    bool readRtf(const QString &rtf, QTextDocument &target) const;
    void adoptImages(QTextDocument &from);

    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<RichTextFormatter> m_formatter;
    QTextCursor m_cursor;
    QMetaObject::Connection m_changeConnection;
    TVertAlignment m_vertAlignment = vaTop;
    int m_adoptedImages = 0;
    bool m_flattenedDeepGroups = false;
};

// One page of a pagination.
struct TRtfPageInfo
{
    std::int32_t PageNo = 0;   // 1-based, in the order the pages were made
    std::int32_t StartPos = 0; // the page's first character
    std::int32_t EndPos = 0;   // the first character after the page
    std::int32_t Height = 0;   // pixels used by the page's lines
    std::int32_t Width = 0;    // pixels used by its widest line
    TVertAlignment VertAlignment = vaTop; // set by every render request for the page
    std::uint8_t SingleLine = 0;          // made by the single-line pagination
};

// Cuts the content of a rich-edit control into pages of a fixed pixel size
// and draws single pages. Scroll text is one long line: PaginateSingleLine
// counts the page-wide screens it spans and GetScrollPage shows one screen of
// it; Paginate with SingleLine off wraps the text into pages.
class TRichTextBoxConveter
{
public:
    // The page records of the last pagination.
    std::vector<TRtfPageInfo> Pages;
    // While set, paginations only count pages and leave Pages alone.
    bool Probing = false;
    // What the scroll screens are filled with before the text is drawn.
    std::uint32_t BackgroundColor = 0xFF000000u;

    // Pages of Width × Height (each one line high when SingleLine); 0 for a
    // width or height ≤ 0.
    int Paginate(TEasyOleRichEdit &Edit, int Width, bool SingleLine, int Height);
    // Width-wide screens that the text spans laid out as one line.
    int PaginateSingleLine(TEasyOleRichEdit &Edit, int Width, int Height);
    // Empty pixels at the end of the last screen; MaxCharHeight gets the
    // height of the tallest font of the text.
    int MeasureTrailingBlank(TEasyOleRichEdit &Edit, int Width, int Height, int &MaxCharHeight);
    // Page PageNo of the last pagination on black, or a null image when
    // there is no such page. Raises QvError for an unknown alignment.
    TLedBitmap GetPage(TEasyOleRichEdit &Edit, int Width, TVertAlignment VertAlignment, int PageNo, int Height);
    // Screen PageNo of the scroll line on BackgroundColor, or a null image.
    TLedBitmap GetScrollPage(TEasyOleRichEdit &Edit, int Width, TVertAlignment VertAlignment, int PageNo,
                             int Height);
    int GetMaxPageHeight() const;

    // Draws page PageNo of the last pagination on `surface` with its top at
    // `top`, over what the surface holds.
    void drawPage(TEasyOleRichEdit &Edit, QImage &surface, int PageNo, int top);

private:
    TFormatRange MakeFormatRange(QImage *surface, int width, int height, const TRtfPageInfo *page, int first,
                                 int end) const;
    int verticalOffset(const TRtfPageInfo &page, int surfaceHeight) const;
    bool onOneLine(TEasyOleRichEdit &Edit, int width, int height);
    int firstWidthNotOneLine(TEasyOleRichEdit &Edit, int from, int step, int height);
    int narrowestOneLineWidth(TEasyOleRichEdit &Edit, int lines, int Width, int Height);
    const TRtfPageInfo *page(int PageNo) const;
};
