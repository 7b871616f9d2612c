#pragma once

#include "PreviewPages.h"
#include "RegionKindSupport.h"
#include "uAutoFreeList.h"
#include "uDataBase.h"
#include "uImageMaker.h"
#include "uRegionInfo.h"
#include "uRtfMaker.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// A sequence of items shown one after another: rich-text documents laid out
// in pages, picture files, animated GIF files and pictures of the picture
// library, each with its own entry effect, stay time and speed.
//
// Item file names are kept as given: an absolute name ("/…", or a Windows
// drive name "X:\…", which names no file here) or a name relative to the
// project folder. Relative names are stored in project files with "\" so that
// projects move between systems, and resolved with "/" here.

// One item of a picture-and-text region.
class TRtfRegion
{
public:
    // The item kinds, as stored.
    enum ItemKind : std::uint8_t { RichText = 0, Picture = 1, Gif = 2, LibraryPicture = 3 };
    static constexpr int KindCount = 4;

    virtual ~TRtfRegion() = default;
    TRtfRegion(const TRtfRegion &) = delete;
    TRtfRegion &operator=(const TRtfRegion &) = delete;

    // A new item of `kind`; null for a kind outside 0 … 3. A library item
    // takes its category and index from the reference `fileName`.
    static std::unique_ptr<TRtfRegion> Create(int kind, const QString &fileName);

    // The item's entry effect (an AnimateType ordinal), stay time and speed.
    TEntrySettings Settings;
    // Absolute, relative to the project folder, or (library items) a
    // picture-library reference.
    QString FileName;
    // The file was made for this item and goes with it, until the project is saved.
    bool OwnedFile = false;
    TNotifyEvent OnChange;

    std::uint8_t GetKind() const { return m_kind; }
    // A GIF, or a picture of an animated library category.
    virtual bool IsAnimated() const { return m_kind == Gif; }
    // FileName, resolved against the project folder when it is relative.
    QString GetFullFileName() const;
    // The name a project file stores: relative to the project folder with "\"
    // when the file lies inside it, else the full name.
    QString GetStoredFileName() const;

    // Whether a file name is absolute: it starts with "/" or with a drive ("X:\").
    static bool IsAbsoluteName(const QString &fileName);

    // A document, picture or GIF whose file is not there (a library picture
    // has no file of its own).
    bool IsFileMissing() const;
    // The item's pages at width × height, each through `filter` (the one of
    // the region's display, for the preview and the card alike), as the card data and
    // the preview show them: a document's pages, a picture, a GIF's frames,
    // a library picture (its frames when animated). Made on the calling
    // thread with makers of its own, so a card-file build's worker needs no
    // GUI thread. A missing file, or a library picture the library does not
    // deliver, gives no page; a file that cannot be read as a picture, or a
    // picture or animation too large to decode, raises QvError naming it.
    virtual TLedBitmapDynArray MakePages(int width, int height, const TColorFilter &filter) const;
    // The frames of a picture, GIF or library item as MakePages makes them,
    // decoded one at a time as they are asked for; null where MakePages gives
    // no page, and for a document. Raises as MakePages does, before any pixel
    // is decoded.
    virtual std::unique_ptr<PictureFrames> OpenFrames(int width, int height, const TColorFilter &filter) const;

protected:
    explicit TRtfRegion(std::uint8_t kind) : m_kind(kind) {}

private:
    std::uint8_t m_kind;
};

// A rich-text document; its layout options report changes as the item's.
class TRtfRtfRegion : public TRtfRegion
{
public:
    TRtfRtfRegion();
    // Alignment left, vertical alignment top.
    TRtfInfo RtfInfo;

    // Wrapped, each page aligned vertically by RtfInfo; the ".rvf" companion
    // is read when it can be, else the RTF file. An unreadable document gives
    // no page; an error of the maker is raised as QvError.
    TLedBitmapDynArray MakePages(int width, int height, const TColorFilter &filter) const override;
    std::unique_ptr<PictureFrames> OpenFrames(int, int, const TColorFilter &) const override { return nullptr; }
};

// The picture file's first frame.
class TPictureRtfRegion : public TRtfRegion
{
public:
    TPictureRtfRegion() : TRtfRegion(Picture) {}
};

// Every frame of the file, each composed over the one before.
class TGifRtfRegion : public TRtfRegion
{
public:
    TGifRtfRegion() : TRtfRegion(Gif) {}
};

// A picture of the picture library.
class TSystemRtfRegion : public TRtfRegion
{
public:
    explicit TSystemRtfRegion(const QString &reference);
    bool IsAnimated() const override;
    std::unique_ptr<PictureFrames> OpenFrames(int width, int height, const TColorFilter &filter) const override;

    // 255 and −1 for a reference that names no picture.
    std::uint8_t Category = 255;
    std::int32_t Index = -1;
};

// The items of a region; removing an item that owns its file deletes the
// file and its ".rvf" companion.
class TRtfRegionList : public TAutoFreeList<TRtfRegion>
{
public:
    TRtfRegionList();
    ~TRtfRegionList();
    TRtfRegionList(TRtfRegionList &&) = delete;
    TRtfRegionList &operator=(TRtfRegionList &&) = delete;

    TRtfRegion *GetItem(int index) const { return at(index); }
};

class TPictureRegionInfo : public TRegionInfo
{
public:
    static constexpr qsizetype ItemEntrySize = 528;
    static constexpr qsizetype StoredNameSize = 512;

    TPictureRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);
    ~TPictureRegionInfo() override;

    TRtfRegionList Items;
    // The item shown; −1 for none.
    int CurrentIndex = -1;
    // Raised the first time the region meets a missing file of an item it
    // shows, with the file's full name (the window tells the user).
    std::function<void(TPictureRegionInfo *sender, const QString &fileName)> OnMissingFile;
    // Raised the first time the region meets a picture it cannot draw (a
    // file that is no picture, a picture or animation too large), with the
    // reason; the preview shows a marked placeholder in its place.
    std::function<void(TPictureRegionInfo *sender, const QString &reason)> OnPictureError;

    // Appends an item of `kind` with the entry settings now in force, makes
    // it current and reports OnChange; null and no change for a kind outside
    // 0 … 3. With `redraw` the region shows it.
    TRtfRegion *AddItem(int kind, const QString &fileName, bool ownedFile, bool redraw);
    // Raises QvError with the reason when `fileName` cannot be shown as a
    // picture or GIF item (`kind`) at the content's size: it is missing, no
    // picture, or too large. Decodes its first frame alone; other kinds pass.
    void CheckPicture(int kind, const QString &fileName) const;
    // Null when CurrentIndex is outside the list.
    TRtfRegion *GetCurrentItem() const;
    // Stored as given, then the region shows it.
    void SetCurrentIndex(int index);
    // Removes and frees the current item; the one before it becomes current
    // and is shown. Reports OnChange: the project changed.
    void DeleteCurrentItem();
    // Moves the item at `from` to `to`, makes it current, shows it and
    // reports OnChange; nothing for an index outside the list.
    void MoveItem(int from, int to);
    // Lays out or reloads the current item (its pages or frames) and, with
    // `redraw`, repaints. A missing file shows one page, unlit for a
    // document and a marked placeholder for a picture, and is reported once
    // (log and OnMissingFile).
    void ReloadCurrentItem(bool redraw);
    // For the send pre-check: no items, or only rich-text documents that hold
    // nothing. A picture item is content whether its file exists or not; a
    // document whose ".rvf" companion cannot be read is judged by its RTF
    // file, and one that cannot be read at all holds nothing.
    bool IsEmpty() const;

    void SetPage(int page) override;
    void Repaint() override;
    // A long document is laid out on a worker (see TTextRegionInfo): the
    // preview stays on its item, waiting for each page the sign shows next,
    // until its last page has been shown.
    TLedBitmap NextFrame() override;
    void DrawContent(TLedBitmap &bitmap) override;
    void UpdateContent(const IRichTextEditor *editor) override;
    // Items stop owning their files: the saved project refers to them.
    void AfterSave() override;
    // A copy reading this region's record; its rich-text documents are
    // copies of their own, each with its ".rvf" companion (which holds
    // formatting that the RTF file cannot).
    std::unique_ptr<TRegionInfo> Clone() const override;

    TEntrySettings *CurrentEntrySettings() override;
    bool IsShowingAnimation() const override;
    QList<TRichTextDocument> GetRichTextDocuments() const override;
    TLayoutProgress GetLayoutProgress() const override;
    void SetRichTextDocument(int itemIndex, const QString &fileName) override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    bool isInList(int index) const { return index >= 0 && index < Items.count(); }
    // Loads the document into the maker at the content size, or starts its
    // layout on a worker when it is long; its page count so far.
    int layOutDocument(const TRtfRtfRegion &item);
    void drawDocumentPage(TLedBitmap &bitmap, const TRtfRtfRegion &item);
    // The frames of a picture, GIF or library item at `size`, opened again
    // only for another item or size; null when there are none to draw.
    PictureFrames *pictureFrames(const TRtfRegion &item, QSize size);
    // Frame `page` of the item; null when it cannot be drawn (reported).
    TLedBitmap pictureFrame(const TRtfRegion &item, QSize size, int page);
    void reportPictureError(const QString &reason);
    // The page settings the preview needs now for `item`.
    TPageSettings pageSettings(const TRtfRtfRegion &item) const;
    // Starts the worker's layout of the document laid out, with the settings of now.
    void startBackgroundLayout(const TRtfRtfRegion &item, bool keepShown);
    void reportMissingFile(const QString &fileName);
    // False when `problem` (a file name, an error) was reported before: the
    // preview meets the same item again every round.
    bool reportOnce(const QString &problem);

    RtfMaker m_maker{false, false};
    // The full name of the document laid out; empty for none.
    QString m_layoutDocument;
    std::unique_ptr<PictureFrames> m_frames;
    // What m_frames are of ("<kind>:<full file name>"), their size and the
    // filter they went through.
    QString m_framesSource;
    QSize m_framesSize;
    TColorFilter m_framesFilter;
    QSet<QString> m_reportedProblems;
    // A long document's pages, made on a worker; not in use for any other
    // item, whose pages m_maker or m_frames hold.
    TPreviewPages m_pages{[this] { PreviewPagesArrived(m_pages); }};
};
