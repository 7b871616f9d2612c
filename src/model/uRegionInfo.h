#pragma once

#include "ChangeReportingList.h"
#include "PreviewPages.h"
#include "uDataBase.h"
#include "uDataDefines.h"
#include "uModelViews.h"
#include "uSignColors.h"
#include "uVertAlignment.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

class AnimatorImage;
class ByteReader;
class ByteWriter;
class QObject;
class TProgramInfo;
class TRegionInfo;

// What every region of a program has in common: name and geometry, how it
// enters and stays on the sign, its moving border, the preview of its entry
// effect and the common part of its record in the project file. The seven
// region kinds derive from TRegionInfo.

// The kinds, as stored in project files.
enum RegionType : std::uint8_t {
    rtText = 0,
    rtPicture = 1,
    rtClock = 2,
    rtWatch = 3,
    rtFlashText = 4,
    rtTiming = 5,
    rtTempreture = 6,
};
inline constexpr int RegionTypeCount = 7;

// Horizontal alignment of text, as stored in project files.
enum TAlignment : std::uint8_t {
    taLeftJustify = 0,
    taRightJustify = 1,
    taCenter = 2,
};

using TRegionEvent = std::function<void(TRegionInfo *sender)>;
using TSelectNodeEvent = std::function<void(ITreeNode *node)>;

// A region's name and geometry in display pixels. The setters keep an owned
// region inside its program area; a free-standing one (no owner) is the
// template of a new region and takes any value.
class TRegionBaseInfo
{
public:
    static constexpr qsizetype DataSize = 96;
    static constexpr qsizetype NameSize = 80;

    explicit TRegionBaseInfo(TRegionInfo *owner = nullptr) : Owner(owner) {}
    TRegionBaseInfo(const TRegionBaseInfo &) = delete;
    TRegionBaseInfo &operator=(const TRegionBaseInfo &) = delete;

    TRegionInfo *Owner;
    // Written directly; TRegionInfo::SetName reports a rename.
    QString Name;
    TNotifyEvent OnChange;

    int X() const { return m_x; }
    int Y() const { return m_y; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // A value that would put the region partly outside the program area puts
    // it at the nearest edge instead and reports only OnBaseInfoChange of the
    // owner; an accepted move reports OnChange.
    void SetX(int value);
    void SetY(int value);
    // The value asked for is reported by OnChange; when it reaches past the
    // area it is cut (never below one pixel) and the owner's OnBaseInfoChange
    // follows.
    void SetWidth(int value);
    void SetHeight(int value);

    qsizetype GetDataSize() const { return DataSize; }
    void SaveToWriter(ByteWriter &writer) const;
    // A stored width or height of 0 or less is damage.
    void LoadFromReader(ByteReader &reader);

    // Moves the region into the owner's program area and cuts what still
    // reaches past it, as reading the record back would; reports
    // OnBaseInfoChange when anything changed. The program area changed.
    void KeepInsideArea();

private:
    bool setPosition(int &field, int value, int low, int high, int extent);
    bool setExtent(int &field, int value, int position, int high, bool horizontal);
    void moveCanvas(bool horizontal);
    void resizeCanvas(bool horizontal);

    int m_x = -1;
    int m_y = -1;
    int m_width = -1;
    int m_height = -1;
};

// The entry settings of a region's content: the entry effect (an AnimateType
// ordinal), how long the content stays and how fast the effect runs. A
// picture-and-text region's current item carries its own.
struct TEntrySettings
{
    std::int32_t DisplayMode = 3;
    std::int32_t StayTime = 0;
    std::int32_t Speed = 1;
};

// How a region enters and stays on the sign. While the owner has a current
// item with entry settings of its own (TRegionInfo::CurrentEntrySettings), the
// display mode, speed and stay time are read and written on that item; the
// record always holds the display info's own values.
class TRegionDisplayInfo
{
public:
    static constexpr qsizetype DataSize = 20;
    static constexpr int DefaultDisplayMode = 3;

    explicit TRegionDisplayInfo(TRegionInfo *owner) : Owner(owner) {}
    TRegionDisplayInfo(const TRegionDisplayInfo &) = delete;
    TRegionDisplayInfo &operator=(const TRegionDisplayInfo &) = delete;

    TRegionInfo *Owner;
    TNotifyEvent OnChange;

    // Each setter stores and reports OnChange only when the value differs.
    int GetDisplayMode() const;
    void SetDisplayMode(int value);
    int GetDisplayStyle() const { return m_displayStyle; }
    void SetDisplayStyle(int value);
    int GetClearMode() const { return m_clearMode; }
    void SetClearMode(int value);
    int GetSpeed() const;
    void SetSpeed(int value);
    int GetStayTime() const;
    void SetStayTime(int value);

    // Whether the display mode names an entry effect (0 … 53). A file may hold
    // any number; it is kept as it is, and the preview and the card-file
    // builder report it instead of playing or sending it.
    bool HasKnownDisplayMode() const;

    qsizetype GetDataSize() const { return DataSize; }
    void SaveToWriter(ByteWriter &writer) const;
    // The five values straight into the fields, no event.
    void LoadFromReader(ByteReader &reader);

private:
    TEntrySettings &entry();
    const TEntrySettings &entry() const;
    void store(std::int32_t &field, int value);

    TEntrySettings m_own;
    std::int32_t m_displayStyle = 0;
    std::int32_t m_clearMode = 0;
};

// The moving border of a region or of a whole program: a strip picture from
// the border strips repeated along the four sides. Its thickness is the
// strip's height; without a strip (a kind or index that has none) it is 0.
class TRegionFlashBorder
{
public:
    static constexpr qsizetype DataSize = 17;

    // `canvas` is the control the border decorates (not owned; may be null).
    explicit TRegionFlashBorder(IRegionCanvas *canvas) : Canvas(canvas) {}
    TRegionFlashBorder(const TRegionFlashBorder &) = delete;
    TRegionFlashBorder &operator=(const TRegionFlashBorder &) = delete;

    IRegionCanvas *Canvas;
    TNotifyEvent OnBorderImageChange;
    TNotifyEvent OnChange;
    // The colours of the sign the border is shown on, set by its owner; the
    // canvas shows the strip as that sign does.
    std::function<TSignColors()> SignColors;

    bool Enabled() const { return m_enabled; }
    // 1 one colour, 2 flashing colours.
    std::uint8_t Kind() const { return m_kind; }
    int ColorIndex() const { return m_colorIndex; }
    int Speed() const { return m_speed; }
    // 0 fixed, 1 clockwise, 2 anticlockwise, 3 blinking, 4 blinking and
    // clockwise, 5 blinking and anticlockwise.
    int Style() const { return m_style; }
    const TLedBitmap &Bitmap() const { return m_bitmap; }

    void SetEnabled(bool value);
    // Kind and colour index pick the strip; both reload it and report a
    // change even when the value is the same. A negative index is ignored.
    void SetKind(std::uint8_t value);
    void SetColorIndex(int value);
    void SetSpeed(int value);
    void SetStyle(int value);

    // Loads the strip of the current kind and index (null when there is none).
    const TLedBitmap &ReloadBitmap();
    // Takes `strip` as the border's strip and shows it on the canvas.
    void AssignBorderBitmap(const TLedBitmap &strip);
    // Shows the strip on the canvas again in the sign's colours of now (the
    // border keeps its thickness).
    void ShowStripAgain();
    int GetBorderWidth() const { return m_bitmap.isNull() ? 0 : m_bitmap.height(); }
    bool IsOneColor() const { return m_kind == 1; }

    qsizetype GetDataSize() const { return DataSize; }
    void SaveToWriter(ByteWriter &writer) const;
    // Goes through the setters in record order.
    void LoadFromReader(ByteReader &reader);

private:
    void applyStrip();
    // The strip as the sign shows it.
    TLedBitmap shownStrip() const;

    bool m_enabled = false;
    std::uint8_t m_kind = 1;
    std::int32_t m_colorIndex = 0;
    TLedBitmap m_bitmap;
    std::int32_t m_speed = 5;
    std::int32_t m_style = 1;
};

// Text layout options of text content: a text region's and each rich-text item's.
class TRtfInfo
{
public:
    TRtfInfo(TAlignment alignment, TVertAlignment vertAlignment)
        : m_alignment(alignment), m_vertAlignment(vertAlignment)
    {
    }
    TRtfInfo(const TRtfInfo &) = delete;
    TRtfInfo &operator=(const TRtfInfo &) = delete;

    TNotifyEvent OnChange;

    // The values as stored (a file may hold any byte).
    std::uint8_t Alignment() const { return m_alignment; }
    std::uint8_t VertAlignment() const { return m_vertAlignment; }
    // Store and report OnChange when the value differs.
    void SetAlignment(std::uint8_t value);
    void SetVertAlignment(std::uint8_t value);

private:
    std::uint8_t m_alignment;
    std::uint8_t m_vertAlignment;
};

// A rich-text document that a region's content refers to: the item's position
// in the region and the document's full file name.
struct TRichTextDocument
{
    int ItemIndex = 0;
    QString FileName;
};

// One rectangle of a program. Geometry is kept in display pixels inside the
// program area; the canvas (when the window layer made one) shows it times
// the zoom.
//
// A kind's constructor runs this one first and then sets Kind and its own
// defaults; it may not rely on virtual calls from here. Its record starts with
// the common record (CommonDataSize bytes) and continues with its own fields:
// it overrides GetDataSize, SaveToWriter and LoadFromReader, each calling this
// class's version first.
class TRegionInfo : public DataBase
{
public:
    static constexpr qsizetype CommonDataSize = 153;
    static constexpr int MinCanvasSide = 8;
    static constexpr int DefaultBorderSpeed = 5;
    static constexpr int DefaultBorderStyle = 1;

    // `owner` is the window control the canvas goes on (null: no canvas is
    // made); `templ` gives name and geometry (null: the defaults, all −1);
    // width and height bound the canvas and make the first program area.
    TRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);
    ~TRegionInfo() override;

    // 1 once the base constructor has finished.
    bool Loaded = false;
    // 1 when changes of the canvas bounds are copied back into the base info.
    bool SyncBounds = false;
    ITreeNode *Node = nullptr;
    // After a rename, a move or resize of the canvas, or a clamped geometry setter.
    TRegionEvent OnBaseInfoChange;
    // Current page or frame of the content (1-based) and their number (≥ 1).
    int Page = 1;
    int PageCount = 1;
    // Raised by content that was paginated again.
    TRegionEvent OnPageChange;
    // The region's card file, set by the card-file builder; not stored.
    QString AcfFileName;
    RegionType Kind = rtText;
    // Raised when the canvas is clicked, with Node.
    TSelectNodeEvent OnSelectNode;
    // Raised when a preview round cannot start because the display mode (a
    // number from a file) names no entry effect; the region then plays nothing.
    TRegionEvent OnUnknownDisplayMode;
    // Raised on the region's thread when pages of content laid out on a
    // worker arrive, and when that layout ends.
    TRegionEvent OnLayoutProgress;
    // Made on first need by kinds that render preview frames into it.
    TLedBitmap FrameBitmap;
    // Set by the send pre-check: a text or picture-and-text region without content.
    bool Empty = false;
    // The program the region belongs to (not owned), set when the program's
    // region list takes the region; null before.
    TProgramInfo *Program = nullptr;
    // The sign the region stands on, in display pixels, set by the program's
    // record reader: the common record read, the region is moved (and cut)
    // onto the sign before its kind reads and lays out its content, so that
    // no stored value takes that layout past the sign. Empty: the region
    // keeps the stored area.
    QSize SignSize;

    bool Previewing() const { return m_previewing; }
    const TWinRect &ProgramArea() const { return m_programArea; }
    IRegionCanvas *Canvas() const { return m_canvas.get(); }
    // The control the canvas was made on; a clone is made on the same one.
    QObject *CanvasOwner() const { return m_canvasOwner; }
    TRegionBaseInfo &BaseInfo() const { return *m_baseInfo; }
    TRegionDisplayInfo &DisplayInfo() const { return *m_displayInfo; }
    TRegionFlashBorder &FlashBorder() const { return *m_flashBorder; }
    TRegionFlashBorder *GetFlashBorder() const { return m_flashBorder.get(); }
    AnimatorImage &Animator() const { return *m_animator; }
    int Zoom() const { return m_zoom; }
    const TNotifyEvent &OnChange() const { return m_onChange; }

    // The colours of the sign the region is shown on: those of its
    // program's display, or the shared filter's while it has none.
    TSignColors SignColors() const;

    // Geometry as the renderers, matrices and effects read it.
    int GetX() const { return m_baseInfo->X(); }
    int GetY() const { return m_baseInfo->Y(); }
    int GetWidth() const { return m_baseInfo->Width(); }
    int GetHeight() const { return m_baseInfo->Height(); }
    QString GetName() const { return m_baseInfo->Name; }
    TLedRect GetRect() const;
    // The part inside the flash border (when it is enabled).
    TLedRect GetContentRect() const;

    // Stores the area, hands it to the canvas as its limit and keeps the
    // region inside it.
    void SetProgramArea(const TWinRect &area);
    bool IsSelected() const;
    // Selecting also makes the region visible.
    void SetSelected(bool value);
    bool IsVisible() const;
    // Becoming visible rebuilds the content.
    void SetVisible(bool value);
    void SetZoom(int value);
    // Reports OnBaseInfoChange in every case.
    void SetName(const QString &value);
    // Hands the handler to the base info, the display info and the flash border.
    void SetOnChange(TNotifyEvent handler);

    // To the edges of the program area (through the clamping setters).
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();

    // Canvas bounds := the base info times the zoom, without feeding the
    // change back (after a paste and after loading a display).
    void UpdateCanvasBounds();

    // The canvas's callbacks.
    void CanvasResize();
    void CanvasMove();
    void CanvasMouseDown();

    // Switches between editing and the preview of the entry effect, which
    // repeats until it is switched off.
    void SetPreviewing(bool value);
    // One preview round: the entry effect on the content's frames; nothing
    // but OnUnknownDisplayMode when the effect is not one of AnimateType.
    void StartPreviewRound();
    // The entry effect the next preview round plays: the display mode, or for
    // mode 0 (random) one of 6 … 46.
    int NextPreviewEffect();
    void SetRandomSeed(std::uint32_t seed) { m_random.seed(seed); }

    // Content, overridden by the kinds.
    // Go to page `page` (1-based).
    virtual void SetPage(int page) {}
    // Draw the current content into the canvas and repaint it.
    virtual void Repaint() = 0;
    // The next preview frame, or a null bitmap at the end of the content.
    virtual TLedBitmap NextFrame() { return {}; }
    // The current content as a new bitmap (clock, watch and timing regions).
    virtual TLedBitmap GetCurrentFrame() { return {}; }
    // Draw the current content into a bitmap of the content size.
    virtual void DrawContent(TLedBitmap &bitmap) {}
    // Rebuild what the region shows and repaint; an editor passed in is the
    // source of new rich text.
    virtual void UpdateContent(const IRichTextEditor *editor) = 0;
    // Called after the project file was written.
    virtual void AfterSave() {}
    // A new region of the same kind and content.
    virtual std::unique_ptr<TRegionInfo> Clone() const = 0;

    // Hooks for content made of items.
    // The current item's own entry settings, or null (then the display info's).
    virtual TEntrySettings *CurrentEntrySettings() { return nullptr; }
    const TEntrySettings *CurrentEntrySettings() const
    {
        return const_cast<TRegionInfo *>(this)->CurrentEntrySettings();
    }
    // Whether the current content is an animation (a GIF or an animated
    // library picture), which the preview plays frame by frame.
    virtual bool IsShowingAnimation() const { return false; }
    // The rich-text documents the content refers to; a clone of a program or
    // display gives each a copy of its own through SetRichTextDocument.
    virtual QList<TRichTextDocument> GetRichTextDocuments() const { return {}; }
    virtual void SetRichTextDocument(int itemIndex, const QString &fileName) {}

    // The layout of content too long for the window's thread; not running
    // for every other content.
    virtual TLayoutProgress GetLayoutProgress() const { return {}; }

    // The record.
    virtual qsizetype GetDataSize() const { return CommonDataSize; }
    virtual void SaveToWriter(ByteWriter &writer) const;
    // Raises the project file's damage error (through the reader) when the
    // stored kind is not this region's or the geometry is empty.
    virtual void LoadFromReader(ByteReader &reader);
    // The record in a new array.
    QByteArray SaveToBytes() const;
    // Reads the record at `offset` of the first `size` bytes of `data`.
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);

    // The kind of a stored kind value: its low byte without bit 7.
    static int StoredKind(std::int32_t value) { return value & 0x7F; }

protected:
    // Raises OnBaseInfoChange, OnPageChange.
    void BaseInfoChanged();
    void PageChanged();
    // Kinds whose pages are made on a worker (TPreviewPages) call this as
    // their pages arrive: PageCount follows them, the page shown is drawn
    // once it has come, an error that ended the layout is logged, a preview
    // round that found no page to start from starts, and OnPageChange and
    // OnLayoutProgress are raised.
    void PreviewPagesArrived(const TPreviewPages &pages);
    // Turns what the kind drew into the canvas's content bitmap into what the
    // sign shows, and repaints the canvas. Every kind ends its drawing here.
    void ShowContent();

private:
    friend class TRegionBaseInfo;

    void connectCanvas();
    void previewFrame(const TLedBitmap &frame);
    void previewFinished();
    bool isTimeKind() const;
    // The frame interval of the content's effects: the speed times 10 ms.
    int contentInterval() const;

    QObject *m_canvasOwner;
    TWinRect m_programArea;
    std::unique_ptr<IRegionCanvas> m_canvas;
    std::unique_ptr<TRegionBaseInfo> m_baseInfo;
    std::unique_ptr<TRegionFlashBorder> m_flashBorder;
    std::unique_ptr<TRegionDisplayInfo> m_displayInfo;
    std::unique_ptr<AnimatorImage> m_animator;
    int m_zoom = 1;
    bool m_previewing = false;
    // The preview round plays an animation (a GIF) frame by frame.
    bool m_animationRound = false;
    // The last round found no page to start from: it starts when pages arrive.
    bool m_waitingForPages = false;
    // Selection and visibility of a region without canvas.
    bool m_selected = false;
    bool m_visible = true;
    TNotifyEvent m_onChange;
    std::mt19937 m_random;
};

// The regions of a program; it owns them. Adding a region reports OnChange and
// hands the handler to the region; removing one reports OnChange before the
// region is freed.
class TRegionList : public ChangeReportingList<TRegionInfo>
{
public:
    // Deselects every other region and selects the one at `index`; nothing
    // for an index outside the list.
    void SelectRegion(int index);
};

// Copies the rich-text documents of `source` for `copy` (a region made from
// source's record): each existing regular file, and its ".rvf" companion when
// `withCompanion`, goes to a new name from `newName` (an existing target is
// overwritten), and the copy's item takes the new name. A document is read
// as documents are (NamedFile): one that is no regular file or is larger
// than RtfReader::MaxFileSize is not copied, and the reason is logged. When
// the copy itself cannot be written the copy's item still takes the new
// name, so that it never shares the source's file.
void CopyRichTextDocuments(const TRegionInfo &source, TRegionInfo &copy, const std::function<QString()> &newName,
                           bool withCompanion);
