#pragma once

#include "RegionKindSupport.h"
#include "uAutoFreeList.h"
#include "uDataBase.h"
#include "uRegionInfo.h"
#include "uRtfMaker.h"

#include <QString>

#include <cstdint>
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

    // The document's pages of width × height as the card data need them:
    // wrapped, each aligned vertically by RtfInfo and through `filter` (the
    // build's); the ".rvf" companion is read when it can be, else the RTF
    // file. Runs on the calling thread with a maker of its own (a card-file
    // build's worker needs no GUI thread). A missing or unreadable file gives
    // no page; an error of the maker is raised as QvError.
    TLedBitmapDynArray MakePages(int width, int height, const TColorFilter &filter) const;
};

class TPictureRtfRegion : public TRtfRegion
{
public:
    TPictureRtfRegion() : TRtfRegion(Picture) {}
};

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

    // Appends an item of `kind` with the entry settings now in force, makes
    // it current and reports OnChange; null and no change for a kind outside
    // 0 … 3. With `redraw` the region shows it.
    TRtfRegion *AddItem(int kind, const QString &fileName, bool ownedFile, bool redraw);
    // Null when CurrentIndex is outside the list.
    TRtfRegion *GetCurrentItem() const;
    // Stored as given, then the region shows it.
    void SetCurrentIndex(int index);
    // Removes and frees the current item; the one before it becomes current.
    void DeleteCurrentItem();
    // Lays out or reloads the current item (its pages or frames) and, with
    // `redraw`, repaints. A missing file changes nothing but shows nothing.
    void ReloadCurrentItem(bool redraw);
    // For the send pre-check: no items, or only rich-text documents that hold
    // nothing. A picture item is content whether its file exists or not; a
    // document whose ".rvf" companion cannot be read is judged by its RTF
    // file, and one that cannot be read at all holds nothing.
    bool IsEmpty() const;

    void SetPage(int page) override;
    void Repaint() override;
    TLedBitmap NextFrame() override;
    void DrawContent(TLedBitmap &bitmap) override;
    void UpdateContent(const IRichTextEditor *editor) override;
    // Items stop owning their files: the saved project refers to them.
    void AfterSave() override;
    // A copy reading this region's record; its rich-text documents are
    // copies of their own (without the ".rvf" companion).
    std::unique_ptr<TRegionInfo> Clone() const override;

    TEntrySettings *CurrentEntrySettings() override;
    bool IsShowingAnimation() const override;
    QList<TRichTextDocument> GetRichTextDocuments() const override;
    void SetRichTextDocument(int itemIndex, const QString &fileName) override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    bool isInList(int index) const { return index >= 0 && index < Items.count(); }
    // Loads the document into the maker at the content size; its page count.
    int layOutDocument(const QString &fileName);
    void drawDocumentPage(TLedBitmap &bitmap, const TRtfRtfRegion &item);

    RtfMaker m_maker{false, false};
    // The full name of the document the maker holds; empty for none.
    QString m_layoutDocument;
};
