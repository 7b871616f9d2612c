/*
 * Holds a display, meaning the sign's settings and its programs, checks it against the limits of
 * the chosen card model, and saves and restores it as one record. Loading reads the sign first,
 * because its size decides how the programs are built; each program is then read, sized and added
 * to the list. Clone takes the same way through the record and afterwards copies the programs'
 * documents. A colour change reported by the sign's settings redraws the visible regions.
 */
#include "uLedFactory.h"

#include "ByteStream.h"
#include "MessageText.h"
#include "uCardModelInfo.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The largest width and height any card model of the table allows; 0 when
// the table holds no model (nothing to compare against).
QSize largestCardModelSize()
{
    QSize largest(0, 0);
    for (const TCardModelInfo &model : TCardModelInfoHandler::Instance().Models())
        largest = largest.expandedTo(QSize(model.MaxWidth(), model.MaxHeight()));
    return largest;
}

bool isSignSizeReadable(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const QSize largest = largestCardModelSize();
    // Width and height are compared separately with the largest of each, which may come from
    // different models: 1024 × 64 and 512 × 256 together let 1024 × 256 pass.
    return largest.isEmpty() || (width <= largest.width() && height <= largest.height());
}

int regionsOfKind(const TProgramInfo &program, int kind)
{
    return int(std::count_if(program.Regions().begin(), program.Regions().end(),
                             [kind](const TRegionInfo *region) { return region->Kind == kind; }));
}

int maxRegionsOfKind(const TCardModelInfo &model, int kind)
{
    switch (kind) {
    case rtText: return model.MaxTexts();
    case rtPicture: return model.MaxPictures();
    case rtClock: return model.MaxClocks();
    case rtWatch: return model.MaxWatches();
    case rtFlashText: return model.MaxFlashTexts();
    case rtTiming: return model.MaxTimings();
    case rtTempreture: return model.MaxTempretures();
    default: return 0;
    }
}

// The first two regions of `program`, in list order, whose rectangles share a
// pixel; none when no two do.
std::optional<std::pair<const TRegionInfo *, const TRegionInfo *>> firstOverlap(const TProgramInfo &program)
{
    const TRegionList &regions = program.Regions();
    // Starting j after i tests each pair once and no region against itself: three regions give (0,
    // 1), (0, 2) and (1, 2).
    for (int i = 0; i < regions.count(); ++i)
        for (int j = i + 1; j < regions.count(); ++j)
            if (regions.GetItem(i)->GetRect().IntersectsWith(regions.GetItem(j)->GetRect()))
                return std::pair<const TRegionInfo *, const TRegionInfo *>(regions.GetItem(i), regions.GetItem(j));
    return std::nullopt;
}

} // namespace

TLedFactory::TLedFactory()
{
    // The handler holds this object's address, so the factory has to stay where it was built.
    m_monitorInfo.OnColorsChange = [this] { ShowSignColors(); };
}

TLedFactory::~TLedFactory() = default;

TProgramInfo *TLedFactory::GetCurrentProgram() const
{
    if (m_programs.isEmpty())
        return nullptr;
    // An index outside the list falls back to the first program: −1 gives item 0, and the result
    // is null only for an empty list.
    const bool inside = CurrentProgramIndex >= 0 && CurrentProgramIndex < m_programs.count();
    return m_programs.GetItem(inside ? CurrentProgramIndex : 0);
}

void TLedFactory::SetPreviewing(bool value)
{
    if (value == m_previewing)
        return;
    // The program is told first; until it returns, m_previewing still holds the old state.
    if (TProgramInfo *program = GetCurrentProgram())
        program->SetPreviewing(value);
    m_previewing = value;
}

void TLedFactory::ReloadCurrentProgram()
{
    if (TProgramInfo *program = GetCurrentProgram())
        program->ReloadRegions();
}

void TLedFactory::SetOnChange(TNotifyEvent handler)
{
    m_onChange = std::move(handler);
    // The parameter has been moved from, so the handler is passed on from m_onChange.
    m_monitorInfo.SetOnChange(m_onChange);
    m_programs.SetOnChange(m_onChange);
}

void TLedFactory::ShowSignColors()
{
    for (TProgramInfo *program : m_programs) {
        program->FlashBorder().ShowStripAgain();
        for (TRegionInfo *region : program->Regions()) {
            // Hidden regions have their border strip renewed too, but only visible ones have their
            // content drawn again.
            region->FlashBorder().ShowStripAgain();
            if (region->IsVisible())
                region->UpdateContent(nullptr);
        }
    }
}

// --- Card-model limits -----------------------------------------------------

bool TLedFactory::CheckRegionOverlap(QString &message) const
{
    if (m_monitorInfo.GetCardModelInfo().allowsOverlappingRegions())
        return true;
    for (const TProgramInfo *program : m_programs) {
        // The first program with an overlap ends the search; message is written only then.
        if (const auto pair = firstOverlap(*program)) {
            // The user has to find the two among all regions of all programs.
            message = MessageText("Comm.RegionsOverlap", "操作失败：节目“%s”中的区域“%s”和“%s”重叠。",
                                  {program->GetName(), pair->first->GetName(), pair->second->GetName()});
            return false;
        }
    }
    return true;
}

bool TLedFactory::IsProgramLimitExceeded(int addCount) const
{
    // The limit itself is allowed: with a maximum of 8 and 7 programs held, adding 1 passes (8 < 8
    // is false) and adding 2 does not. The sum is made in 64 bits so that a huge addCount cannot
    // overflow.
    return std::int64_t(m_monitorInfo.GetCardModelInfo().MaxPrograms()) < std::int64_t(addCount) + m_programs.count();
}

bool TLedFactory::IsRegionLimitExceeded(const TProgramInfo &program, int addCount) const
{
    return std::int64_t(m_monitorInfo.GetCardModelInfo().MaxRegions())
        < std::int64_t(addCount) + program.Regions().count();
}

bool TLedFactory::IsRegionKindLimitExceeded(const TProgramInfo &program, int kind, int addCount, int &maxCount) const
{
    // An unknown kind counts as within the limit, and maxCount keeps the caller's value.
    if (kind < 0 || kind >= RegionTypeCount)
        return false;
    // Set whether or not the limit is exceeded, so the caller can name it either way.
    maxCount = maxRegionsOfKind(m_monitorInfo.GetCardModelInfo(), kind);
    return std::int64_t(maxCount) < std::int64_t(addCount) + regionsOfKind(program, kind);
}

// --- Fitting and cloning ---------------------------------------------------

void TLedFactory::FitToDisplay()
{
    const int width = m_monitorInfo.Width;
    const int height = m_monitorInfo.Height;
    for (TProgramInfo *program : m_programs) {
        program->SetZoom(1);
        program->SetSize(width, height);
        for (TRegionInfo *region : program->Regions()) {
            TRegionBaseInfo &info = region->BaseInfo();
            // The size goes first, so that a region wider than the sign is not
            // pushed left of it by the position setter; it is given again at
            // the origin, because the first one was cut at the old position.
            info.SetWidth(width);
            info.SetHeight(height);
            info.SetX(0);
            info.SetY(0);
            info.SetWidth(width);
            info.SetHeight(height);
        }
    }
}

std::unique_ptr<TLedFactory> TLedFactory::Clone() const
{
    auto copy = std::make_unique<TLedFactory>();
    const QByteArray record = SaveToBytes();
    copy->LoadFromBytes(record, 0, record.size());
    // Pairing by index works because the record keeps the programs in list order.
    for (int i = 0; i < m_programs.count(); ++i)
        copy->Programs().GetItem(i)->CopyDocumentsOf(*m_programs.GetItem(i));
    return copy;
}

// --- Record ----------------------------------------------------------------

qsizetype TLedFactory::GetDataSize() const
{
    qsizetype size = FixedDataSize;
    for (const TProgramInfo *program : m_programs)
        size += program->GetDataSize();
    return size;
}

void TLedFactory::SaveToWriter(ByteWriter &writer) const
{
    // LoadFromReader reads in this same order: id, sign, program count, programs. A change to one
    // needs the same change in the other.
    writer.i32(Id);
    writer.bytes(m_monitorInfo.SaveToBytes());
    writer.i32(m_programs.count());
    for (const TProgramInfo *program : m_programs)
        program->SaveToWriter(writer);
}

QByteArray TLedFactory::SaveToBytes() const
{
    ByteWriter writer(GetDataSize());
    SaveToWriter(writer);
    return writer.take();
}

void TLedFactory::LoadFromReader(ByteReader &reader, const std::function<void()> &programRead)
{
    Id = reader.i32();
    m_monitorInfo.LoadFromReader(reader);
    // Every canvas and every card file of the display is made at the sign's
    // size, so a size no card takes is damage, not a sign.
    if (!isSignSizeReadable(m_monitorInfo.Width, m_monitorInfo.Height))
        reader.fail();
    // Comes before the programs are read, because loadProgram builds each of them on this panel.
    ModelViews::SetProgramPanelSize(m_monitorInfo.Width, m_monitorInfo.Height);
    // Programs read are appended; the list is not emptied here.
    const qsizetype count = reader.checkedCount(reader.i32(), TProgramInfo::FixedDataSize);
    for (qsizetype i = 0; i < count; ++i) {
        loadProgram(reader);
        // Runs once the program is in the list, so the callback already finds it counted.
        if (programRead)
            programRead();
    }
}

void TLedFactory::loadProgram(ByteReader &reader)
{
    const int width = m_monitorInfo.Width;
    const int height = m_monitorInfo.Height;
    auto program = std::make_unique<TProgramInfo>(ModelViews::ProgramPanel(), width, height);
    // Set before reading, so that the program already knows its display while its record is
    // loaded.
    program->Display = this;
    program->LoadFromReader(reader);
    // Given again after reading so that the sign's size wins over whatever size the reading left;
    // the regions' canvas bounds are updated after that.
    program->SetSize(width, height);
    for (TRegionInfo *region : program->Regions())
        region->UpdateCanvasBounds();
    program->SetVisible(false);
    // Until this line the program belongs to the local pointer: an exception while reading frees
    // it and leaves only fully read programs in the list.
    m_programs.add(std::move(program));
}

void TLedFactory::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TLedFactory::AfterSave()
{
    for (TProgramInfo *program : m_programs)
        program->AfterSave();
}
