/*
 * Shows a list of documents, pictures and animations one after another in a region, and reads and
 * writes that list as part of the region's record. Items resolve their file names and open their
 * frames; the region loads the current item in ReloadCurrentItem and draws one page of it in
 * DrawContent. Short documents are laid out at once, long ones in the background, and pictures
 * come from a cached set of frames. CurrentIndex, Page and PageCount tie these steps together, so
 * a change of item must reload before it draws.
 */
#include "uPictureRegionInfo.h"

#include "ByteStream.h"
#include "LedText.h"
#include "QvError.h"
#include "SafeFile.h"
#include "uImageMaker.h"
#include "uLogHandler.h"
#include "uResourceHelper.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"

#include <QFile>
#include <QPainter>
#include <QFileInfo>

namespace {

const QString CompanionSuffix = QStringLiteral(".rvf");

QString projectFolder()
{
    return TSystemConfigHandler::Instance().GetProjectFolder();
}

// Whether a document holds nothing: loaded as the page maker loads it, a
// companion that cannot be read giving way to the RTF file; a document that
// cannot be loaded at all holds nothing. A size of 0 lays out nothing:
// emptiness needs the text only.
bool isEmptyDocument(const QString &fileName)
{
    try {
        RtfMaker maker(false, false);
        maker.LoadRtfFile(fileName, 0, 0);
        return maker.IsEmpty();
    } catch (const QvError &) {
        return true;
    }
}

// Stands for a picture that cannot be drawn: a frame with its diagonals, in
// red, which every sign shows.
void drawPlaceholder(TLedBitmap &bitmap)
{
    QPainter painter(&bitmap.image());
    LedText::preparePainter(painter);
    painter.setPen(QColor(Qt::red));
    // An outline one pixel wide reaches one past the rectangle's width and height, hence the minus
    // 1: on a 64 by 32 bitmap it runs over columns 0 to 63 and rows 0 to 31.
    const QRect area(0, 0, bitmap.width() - 1, bitmap.height() - 1);
    painter.drawRect(area);
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topRight());
}

// The larger of a document's RTF file and its ".rvf" companion, in bytes.
qint64 documentLength(const QString &fileName)
{
    // A file that does not exist counts as 0 bytes, so without a companion the RTF file alone
    // decides.
    return std::max(QFileInfo(fileName).size(), QFileInfo(fileName + CompanionSuffix).size());
}

} // namespace

// ---------------------------------------------------------------- items

std::unique_ptr<TRtfRegion> TRtfRegion::Create(int kind, const QString &fileName)
{
    switch (kind) {
    case RichText:
        return std::make_unique<TRtfRtfRegion>();
    case Picture:
        return std::make_unique<TPictureRtfRegion>();
    case Gif:
        return std::make_unique<TGifRtfRegion>();
    case LibraryPicture:
        return std::make_unique<TSystemRtfRegion>(fileName);
    default:
        return nullptr;
    }
}

// Accepts Unix paths and drive paths on any system: "/a" and "C:\a" are absolute, "C:a" is not,
// since a slash of either sort must follow the colon.
bool TRtfRegion::IsAbsoluteName(const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char('/')))
        return true;
    return fileName.size() >= 3 && fileName.at(0).isLetter() && fileName.at(0).unicode() < 128 &&
           fileName.at(1) == QLatin1Char(':') && (fileName.at(2) == QLatin1Char('\\') || fileName.at(2) == QLatin1Char('/'));
}

QString TRtfRegion::GetFullFileName() const
{
    if (IsAbsoluteName(FileName))
        return FileName;
    // The folder and the name are joined without a separator, so the folder must bring its own
    // trailing slash.
    return projectFolder() + QString(FileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TRtfRegion::GetStoredFileName() const
{
    const QString full = GetFullFileName();
    const QString folder = projectFolder();
    // File names are case-sensitive here: a folder that differs in case is
    // another folder, and its files must keep their full names.
    if (!full.startsWith(folder))
        return full;
    // The reverse of GetFullFileName: with the folder "/p/", the file "/p/pics/a.png" is stored as
    // "pics\a.png".
    return full.mid(folder.size()).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool TRtfRegion::IsFileMissing() const
{
    // A library picture is loaded by its reference and not from a path, so it never counts as
    // missing here.
    return m_kind != LibraryPicture && !QFile::exists(GetFullFileName());
}

TRtfRtfRegion::TRtfRtfRegion() : TRtfRegion(RichText), RtfInfo(taLeftJustify, vaTop)
{
    // Forwards to whatever handler the item has at the time of the change, so the owner may set
    // OnChange later. The handler captures this item's address, so the item must stay where it was
    // created.
    RtfInfo.OnChange = [this](void *sender) { Notify(OnChange, sender); };
}

TLedBitmapDynArray TRtfRtfRegion::MakePages(int width, int height, const TColorFilter &filter) const
{
    if (IsFileMissing())
        return {};
    SafeRtfMaker maker(false, true, filter);
    maker.LoadRtfFile(GetFullFileName(), width, height, height, true);
    return maker.GetAllPages(TVertAlignment(RtfInfo.VertAlignment()));
}

TLedBitmapDynArray TRtfRegion::MakePages(int width, int height, const TColorFilter &filter) const
{
    const std::unique_ptr<PictureFrames> frames = OpenFrames(width, height, filter);
    return frames ? frames->All() : TLedBitmapDynArray();
}

std::unique_ptr<PictureFrames> TRtfRegion::OpenFrames(int width, int height, const TColorFilter &filter) const
{
    if (IsFileMissing())
        return nullptr;
    return std::make_unique<PictureFrames>(ImageMaker(width, height, filter),
                                           PictureSource::FromFile(GetFullFileName()), IsAnimated());
}

TSystemRtfRegion::TSystemRtfRegion(const QString &reference)
    : TRtfRegion(LibraryPicture),
      Category(std::uint8_t(ResourceHelper::GetReferenceCategory(reference))),
      Index(ResourceHelper::GetReferenceIndex(reference))
{
}

bool TSystemRtfRegion::IsAnimated() const
{
    return ResourceHelper::IsAnimatedCategory(Category);
}

// Unlike the base version this looks at no file: a reference that yields no data gives null, which
// the region draws as a placeholder.
std::unique_ptr<PictureFrames> TSystemRtfRegion::OpenFrames(int width, int height, const TColorFilter &filter) const
{
    QByteArray stream;
    if (!ResourceHelper::LoadPicture(FileName, stream))
        return nullptr;
    return std::make_unique<PictureFrames>(ImageMaker(width, height, filter), PictureSource::FromData(stream, FileName),
                                           IsAnimated());
}

TRtfRegionList::TRtfRegionList()
{
    // Runs for an item leaving the list. Only an owned file is deleted, together with its
    // companion; a file the user chose or a saved project refers to must have OwnedFile false.
    OnRemoving = [](TRtfRegion *item) {
        if (!item->OwnedFile)
            return;
        const QString fileName = item->GetFullFileName();
        QFile::remove(fileName);
        QFile::remove(fileName + CompanionSuffix);
    };
}

TRtfRegionList::~TRtfRegionList()
{
    // Emptied here, while the hook set by the constructor still exists, so that owned files go
    // with the list.
    clear();
}

// ---------------------------------------------------------------- region

TPictureRegionInfo::TPictureRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                       int height)
    : TRegionInfo(owner, templ, node, width, height)
{
    Kind = rtPicture;
    Empty = false;
    m_maker.SetBackgroundColor(RegionKind::UnlitArgb());
}

TPictureRegionInfo::~TPictureRegionInfo() = default;

// Builds the item completely before adding it, makes it the current one and then reports the
// change. The list owns the item; the returned pointer is only borrowed. An unknown kind returns
// null and leaves the list, the index and the handlers untouched.
TRtfRegion *TPictureRegionInfo::AddItem(int kind, const QString &fileName, bool ownedFile, bool redraw)
{
    std::unique_ptr<TRtfRegion> item = TRtfRegion::Create(kind, fileName);
    if (!item)
        return nullptr;
    const TRegionDisplayInfo &display = DisplayInfo();
    // A new item starts with the region's own display settings; LoadFromReader replaces them with
    // the stored ones afterwards.
    item->Settings = {display.GetDisplayMode(), display.GetStayTime(), display.GetSpeed()};
    item->FileName = fileName;
    item->OwnedFile = ownedFile;
    item->OnChange = [this](void *sender) { Notify(OnChange(), sender); };
    TRtfRegion *added = Items.add(std::move(item));
    CurrentIndex = Items.count() - 1;
    Notify(OnChange(), this);
    if (redraw)
        UpdateContent(nullptr);
    return added;
}

// Tries the picture without adding it: the first frame is decoded and thrown away, and a failure
// reaches the caller as an exception. Documents and library pictures are passed without a look.
void TPictureRegionInfo::CheckPicture(int kind, const QString &fileName) const
{
    if (kind != TRtfRegion::Picture && kind != TRtfRegion::Gif)
        return;
    const std::unique_ptr<TRtfRegion> item = TRtfRegion::Create(kind, fileName);
    item->FileName = fileName;
    // A region whose border leaves no content still judges the picture itself.
    const QSize size = GetContentRect().GetSize().expandedTo(QSize(1, 1));
    PictureFrames(ImageMaker(size.width(), size.height()), PictureSource::FromFile(item->GetFullFileName()),
                  item->IsAnimated())
        .Frame(1);
}

// Gives null for an empty list or an index outside it, so callers need no range check of their
// own.
TRtfRegion *TPictureRegionInfo::GetCurrentItem() const
{
    return isInList(CurrentIndex) ? Items.at(CurrentIndex) : nullptr;
}

void TPictureRegionInfo::SetCurrentIndex(int index)
{
    CurrentIndex = index;
    UpdateContent(nullptr);
}

void TPictureRegionInfo::DeleteCurrentItem()
{
    if (!isInList(CurrentIndex))
        return;
    Items.Delete(CurrentIndex);
    // The item before the deleted one becomes current: deleting index 2 of 4 selects 1. Deleting
    // index 0 selects the new first item, and deleting the last remaining item leaves -1.
    --CurrentIndex;
    if (CurrentIndex < 0 && Items.count() > 0)
        CurrentIndex = 0;
    Notify(OnChange(), this);
    // The canvas would otherwise go on showing the item that is gone.
    UpdateContent(nullptr);
}

void TPictureRegionInfo::MoveItem(int from, int to)
{
    if (!isInList(from) || !isInList(to))
        return;
    Items.move(from, to);
    // The moved item becomes the current one, even if another was current before.
    CurrentIndex = to;
    Notify(OnChange(), this);
    UpdateContent(nullptr);
}

// Loads the current item from scratch and sets Page to 1 and PageCount to at least 1, also when
// there is no item, no room for content or a failed load. Callers that draw for themselves pass
// false for `redraw`.
void TPictureRegionInfo::ReloadCurrentItem(bool redraw)
{
    // Nothing of the item shown before may stay: neither its layout, nor its
    // frames, nor its page count.
    m_layoutDocument.clear();
    m_pages.Clear();
    m_frames.reset();
    // Must go together with the frames: if the old key stayed, pictureFrames would find it
    // unchanged and return the null pointer instead of opening the item again.
    m_framesSource.clear();
    PageCount = 1;
    Page = 1;
    const TRtfRegion *item = GetCurrentItem();
    const QSize size = GetContentRect().GetSize();
    const PictureFrames *frames = nullptr;
    if (item && item->IsFileMissing())
        reportMissingFile(item->GetFullFileName());
    else if (item && !size.isEmpty() && item->GetKind() == TRtfRegion::RichText)
        PageCount = std::max(1, layOutDocument(static_cast<const TRtfRtfRegion &>(*item)));
    else if (item && !size.isEmpty())
        frames = pictureFrames(*item, size);
    if (frames)
        PageCount = std::max(1, frames->Count());
    PageChanged();
    if (redraw)
        Repaint();
}

void TPictureRegionInfo::reportMissingFile(const QString &fileName)
{
    // Reloading and drawing come back to the same problem again and again, so each file name is
    // logged and reported a single time.
    if (!reportOnce(fileName))
        return;
    TLogHandler::Log(QStringLiteral("Region \"%1\": the file \"%2\" is missing").arg(GetName(), fileName));
    if (OnMissingFile)
        OnMissingFile(this, fileName);
}

void TPictureRegionInfo::reportPictureError(const QString &reason)
{
    if (!reportOnce(reason))
        return;
    RegionKind::LogContentError(*this, reason);
    if (OnPictureError)
        OnPictureError(this, reason);
}

namespace {

// Tells a file replaced under the same name from the one before it.
QString fileVersion(const QString &fileName)
{
    // A replacement file normally has another inode, and one rewritten in place another size or
    // modification time. Without an identity the version is empty and the name alone stands for
    // the file.
    const std::optional<SafeFile::Identity> identity = SafeFile::identityOf(fileName);
    if (!identity)
        return {};
    return QStringLiteral("@%1:%2:%3:%4").arg(identity->device).arg(identity->inode).arg(identity->size).arg(identity->modifiedNs);
}

} // namespace

// Returns the frames of the item at this size and colour filter, opening them only when one of
// these or the file has changed. The region keeps ownership, and the pointer is valid until the
// frames are next replaced or dropped.
PictureFrames *TPictureRegionInfo::pictureFrames(const TRtfRegion &item, QSize size)
{
    // With the file's identity: a file replaced under the same name is opened anew.
    const QString source = QString::number(item.GetKind()) + QLatin1Char(':') + item.GetFullFileName()
                           + fileVersion(item.GetFullFileName());
    const TColorFilter filter = SignColors().Filter();
    if (source == m_framesSource && size == m_framesSize && filter == m_framesFilter)
        return m_frames.get();
    // The key is stored before the attempt, so a picture that fails to open is remembered as
    // failed: later draws get null at once instead of trying again each time.
    m_framesSource = source;
    m_framesSize = size;
    m_framesFilter = filter;
    m_frames.reset();
    if (size.isEmpty())
        return nullptr;
    try {
        m_frames = item.OpenFrames(size.width(), size.height(), filter);
    } catch (...) {
        // The description is of the exception being handled, so it has to be taken inside this
        // block.
        const QString reason = DescribeCurrentException();
        reportPictureError(reason);
    }
    return m_frames.get();
}

TLedBitmap TPictureRegionInfo::pictureFrame(const TRtfRegion &item, QSize size, int page)
{
    PictureFrames *frames = pictureFrames(item, size);
    if (!frames)
        return {};
    try {
        TLedBitmap frame = frames->Frame(page);
        // Read after the frame is made, so that PageCount follows what the frames know by then.
        PageCount = frames->Count();
        return frame;
    } catch (const QvError &error) {
        // Its first frame cannot be decoded: the item stays one that cannot be drawn.
        m_frames.reset();
        PageCount = 1;
        reportPictureError(error.message());
        return {};
    }
}

// Returns true the first time a text is seen and false afterwards. File names and error reasons
// share the one set.
bool TPictureRegionInfo::reportOnce(const QString &problem)
{
    if (m_reportedProblems.contains(problem))
        return false;
    m_reportedProblems.insert(problem);
    return true;
}

// Returns the page count known so far, which for a long document may still be 0 because its pages
// are made later; the caller raises it to 1. A document that fails to load also gives 0 and clears
// m_layoutDocument, so nothing of it is drawn.
int TPictureRegionInfo::layOutDocument(const TRtfRtfRegion &item)
{
    const QString fileName = item.GetFullFileName();
    if (documentLength(fileName) >= RegionKind::BackgroundLayoutFrom) {
        // Nothing of an earlier short document stays in the maker.
        m_maker.SetRtfText(QString(), 0, 0);
        // Must be set before the background layout starts, because the page-making function copies
        // the name from this field.
        m_layoutDocument = fileName;
        startBackgroundLayout(item, false);
        return m_pages.Count();
    }
    const QSize size = GetContentRect().GetSize();
    // Loading already depends on the sign's colours (a limited palette draws
    // yellow as blue), so they are taken here.
    m_maker.SetColorFilter(SignColors().Filter());
    try {
        const int pages = m_maker.LoadRtfFile(fileName, size.width(), size.height());
        m_layoutDocument = fileName;
        return pages;
    } catch (const QvError &error) {
        RegionKind::LogContentError(*this, error.message());
        m_layoutDocument.clear();
        return 0;
    }
}

// Gathers what the background pages depend on besides the document itself. drawDocumentPage
// compares it with the settings the held pages were made for.
TPageSettings TPictureRegionInfo::pageSettings(const TRtfRtfRegion &item) const
{
    return {GetContentRect().GetSize(), item.RtfInfo.VertAlignment(), SignColors().Filter()};
}

// With `keepShown` the pages already held stay on view until new ones arrive, as for a changed
// alignment; a newly loaded document passes false, so no other document's pages show.
void TPictureRegionInfo::startBackgroundLayout(const TRtfRtfRegion &item, bool keepShown)
{
    const TPageSettings settings = pageSettings(item);
    // The pages that drawDocumentPage draws of a short document, one after another.
    const auto makePages = [fileName = m_layoutDocument, settings](TPreviewPages::Sink &sink) {
        RtfMaker maker(false, false);
        maker.SetColorFilter(settings.Filter);
        const int count = maker.LoadRtfFile(fileName, settings.Size.width(), settings.Size.height());
        sink.SetPageCount(count);
        const auto alignment = TVertAlignment(settings.VertAlignment);
        // Cancellation is looked at between pages, so a page already begun is finished first.
        for (int page = 1; page <= count && !sink.Cancelled(); ++page)
            sink.AddPage(maker.GetPage(page, alignment, true));
    };
    m_pages.Start(makePages, settings, keepShown);
}

// True for a region without items or with nothing but empty documents; one picture of any sort,
// even one that cannot be drawn, makes it count as filled.
bool TPictureRegionInfo::IsEmpty() const
{
    for (const TRtfRegion *item : Items) {
        if (item->GetKind() != TRtfRegion::RichText || !isEmptyDocument(item->GetFullFileName()))
            return false;
    }
    return true;
}

void TPictureRegionInfo::SetPage(int page)
{
    RegionKind::GoToPage(*this, page);
}

void TPictureRegionInfo::Repaint()
{
    IRegionCanvas *canvas = Canvas();
    if (!canvas)
        return;
    // During a drag the content is left as it is and only shown again, which spares rendering it
    // on each step.
    if (!canvas->isDragging())
        DrawContent(canvas->contentBitmap());
    ShowContent();
}

// Starts from an unlit bitmap, so whatever is skipped below leaves the area dark and not showing
// older content.
void TPictureRegionInfo::DrawContent(TLedBitmap &bitmap)
{
    RegionKind::FillUnlit(bitmap);
    const TRtfRegion *item = GetCurrentItem();
    if (!item || bitmap.isNull())
        return;
    if (item->GetKind() == TRtfRegion::RichText) {
        drawDocumentPage(bitmap, static_cast<const TRtfRtfRegion &>(*item));
        return;
    }
    const TLedBitmap frame = pictureFrame(*item, bitmap.size(), Page);
    if (!frame.isNull())
        RegionKind::DrawAtOrigin(bitmap, frame);
    else if (!m_frames)
        drawPlaceholder(bitmap);
}

void TPictureRegionInfo::drawDocumentPage(TLedBitmap &bitmap, const TRtfRtfRegion &item)
{
    // The layout must belong to the current item: after a failed load the name is empty, and
    // nothing is drawn.
    if (m_layoutDocument.isEmpty() || m_layoutDocument != item.GetFullFileName())
        return;
    if (m_pages.InUse()) {
        // A new alignment, size or colour filter: the pages are made again,
        // and those held are shown until the new ones come.
        if (!(pageSettings(item) == m_pages.MadeFor()))
            startBackgroundLayout(item, true);
        RegionKind::DrawAtOrigin(bitmap, m_pages.Show(Page));
        return;
    }
    if (m_maker.GetPageCount() <= 0)
        return;
    try {
        const QSize size = GetContentRect().GetSize();
        // Laid out again only for a new size: the same size gives the same pages.
        if (size != QSize(m_maker.GetWidth(), m_maker.GetHeight()))
            m_maker.Relayout(size.width(), size.height());
        // Alignment is applied when a page is drawn, so for a short document a new alignment needs
        // no new layout.
        const TVertAlignment alignment = TVertAlignment(item.RtfInfo.VertAlignment());
        // Converted on every sign, as the card's pages are.
        RegionKind::DrawAtOrigin(bitmap, m_maker.GetPage(Page, alignment, true));
    } catch (const QvError &error) {
        RegionKind::LogContentError(*this, error.message());
    }
}

// Steps the preview by one page, and returns an empty bitmap when an item is through, moving to
// the next item and after the last to the first. With items of 2 pages and 1 page, starting at
// Page 0, the calls give page 1, page 2, empty, page 1 of the second item, empty, and then page 1
// of the first again.
TLedBitmap TPictureRegionInfo::NextFrame()
{
    try {
        // A background page that is still awaited also gives an empty bitmap, but Page and
        // CurrentIndex stay, so the next call asks for the same page again.
        if (Items.isEmpty() || m_pages.Awaiting(Page + 1))
            return {};
        if (Page < PageCount) {
            ++Page;
            return RegionKind::RenderFrame(*this);
        }
        CurrentIndex = CurrentIndex + 1 < Items.count() ? CurrentIndex + 1 : 0;
        ReloadCurrentItem(false);
        // The reload has set Page to 1; it goes back to 0 because the next call counts up before
        // it draws, and page 1 would otherwise be skipped.
        Page = 0;
    } catch (...) {
        // A frame that cannot be made ends the round; the preview goes on.
    }
    return {};
}

void TPictureRegionInfo::UpdateContent(const IRichTextEditor *)
{
    ReloadCurrentItem(false);
    Repaint();
}

void TPictureRegionInfo::AfterSave()
{
    // The saved project now refers to these files, so removing an item must no longer delete them.
    for (TRtfRegion *item : Items)
        item->OwnedFile = false;
}

std::unique_ptr<TRegionInfo> TPictureRegionInfo::Clone() const
{
    std::unique_ptr<TRegionInfo> copy = RegionKind::CloneThroughRecord(*this);
    // The record holds file names and not the documents, so without this step both regions would
    // share the same files, and an edit or deletion on one side would reach the other.
    CopyRichTextDocuments(*this, *copy, [] { return TSystemConfigHandler::Instance().GetTempRtfFileName(); }, true);
    return copy;
}

TEntrySettings *TPictureRegionInfo::CurrentEntrySettings()
{
    TRtfRegion *item = GetCurrentItem();
    // Points into the item itself, so it must not be kept once the item is deleted.
    return item ? &item->Settings : nullptr;
}

bool TPictureRegionInfo::IsShowingAnimation() const
{
    const TRtfRegion *item = GetCurrentItem();
    return item && item->IsAnimated();
}

TLayoutProgress TPictureRegionInfo::GetLayoutProgress() const
{
    return m_pages.Progress();
}

QList<TRichTextDocument> TPictureRegionInfo::GetRichTextDocuments() const
{
    QList<TRichTextDocument> documents;
    for (int i = 0; i < Items.count(); ++i) {
        // The index is the position among all items, which SetRichTextDocument expects back: a
        // picture followed by a document gives index 1, not 0.
        if (Items.at(i)->GetKind() == TRtfRegion::RichText)
            documents.append({i, Items.at(i)->GetFullFileName()});
    }
    return documents;
}

// The copy was made for this item alone: it goes with the item unless a save
// of the project comes to refer to it (a group send's display copies, a
// pasted region that is deleted again).
void TPictureRegionInfo::SetRichTextDocument(int itemIndex, const QString &fileName)
{
    if (!isInList(itemIndex))
        return;
    Items.at(itemIndex)->FileName = fileName;
    Items.at(itemIndex)->OwnedFile = true;
}

qsizetype TPictureRegionInfo::GetDataSize() const
{
    // Has to agree with SaveToWriter: 4 bytes for the count, then for each item four 32-bit
    // numbers and a name field of StoredNameSize, which together must make ItemEntrySize.
    return TRegionInfo::GetDataSize() + 4 + ItemEntrySize * Items.count();
}

void TPictureRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    TRegionInfo::SaveToWriter(writer);
    writer.i32(Items.count());
    for (const TRtfRegion *item : Items) {
        writer.i32(item->GetKind() & 0x7F);
        writer.i32(item->Settings.DisplayMode);
        writer.i32(item->Settings.StayTime);
        writer.i32(item->Settings.Speed);
        // The name takes a field of fixed size whatever its length, which keeps all entries
        // equally long. OwnedFile is not stored.
        writer.fixedAnsi(item->GetStoredFileName(), StoredNameSize);
    }
}

void TPictureRegionInfo::LoadFromReader(ByteReader &reader)
{
    TRegionInfo::LoadFromReader(reader);
    const qsizetype count = reader.checkedCount(reader.i32(), ItemEntrySize);
    for (qsizetype i = 0; i < count; ++i) {
        const int kind = reader.i32() & 0xFF;
        // The braces guarantee reading from left to right, so the order matches the one written:
        // display mode, stay time, speed.
        const TEntrySettings settings{reader.i32(), reader.i32(), reader.i32()};
        const QString fileName = reader.fixedAnsi(StoredNameSize);
        // Items are added unowned and without redrawing, so no content is built for each entry. An
        // unknown kind is left out, but its entry has been read in full by now, so the next one
        // starts at the right place. The last item added stays current.
        if (TRtfRegion *item = AddItem(kind, fileName, false, false))
            item->Settings = settings;
    }
}
