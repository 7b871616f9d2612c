/*
 * Holds a program's play settings, canvas, flash border and regions, and converts them to a stored
 * record and back. Plain settings are stored through one helper that raises OnChange, while size,
 * zoom, visibility and previewing are passed on to the canvas and the regions. A region entering
 * the list, including one read from a record, passes through RegionAdded, which ties it to the
 * program. Saving and loading walk the same fields in the same order, and Clone relies on that: it
 * saves, loads into a new program, then copies the documents.
 */
#include "uProgramInfo.h"

#include "ByteStream.h"
#include "DayCount.h"
#include "QvError.h"
#include "RegionKindRegistry.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uSystemConfigHandler.h"

#include <algorithm>

namespace {

// Stores before it notifies, so a handler that reads the program back sees the new value. Setting
// an equal value raises nothing; doubles are compared exactly, so the smallest difference in a
// time counts as a change.
template <typename T>
void storeAndReport(T &field, const T &value, const TNotifyEvent &event, void *sender)
{
    if (field == value)
        return;
    field = value;
    Notify(event, sender);
}

} // namespace

TProgramInfo::TProgramInfo(QObject *owner, int width, int height)
    : m_canvasOwner(owner), m_width(width), m_height(height)
{
    // The callback holds this object's address, so the program must stay where it was made for as
    // long as the list can call it.
    m_regions.OnAdded = [this](TRegionInfo *region) { RegionAdded(region); };

    m_canvas = ModelViews::CreateCanvas(owner);
    if (m_canvas) {
        m_canvas->setSizeConstraints(TRegionInfo::MinCanvasSide, TRegionInfo::MinCanvasSide, width, height);
        m_canvas->setBounds(0, 0, width, height);
        m_canvas->SetFrameVisible(false);
        m_canvas->SetAllowDrag(false);
        m_canvas->sendToBack();
        m_canvas->setVisible(true);
        // Set after the first setBounds, so the initial sizing does not reach it. It captures the
        // canvas rather than the program, and the canvas itself holds the handler.
        m_canvas->OnResize = [canvas = m_canvas.get()] { canvas->UpdateBitmapSizes(); };
    }
    m_flashBorder = std::make_unique<TRegionFlashBorder>(m_canvas.get());
    m_flashBorder->SignColors = [this] { return SignColors(); };

    // The default schedule lasts one day: a start of 45000.5 gives an end of 45001.5, the same
    // time on the next day.
    const double now = DayCount::fromDateTime(ModelClock::Now());
    m_startTime = now;
    m_endTime = now + 1;
    ClearCanvas();
}

// Members are destroyed in reverse order of declaration: the regions, then the flash border, then
// the canvas whose pointer the border was given. Keep that order in the header.
TProgramInfo::~TProgramInfo() = default;

// --- Setters ---------------------------------------------------------------

void TProgramInfo::SetName(const QString &value)
{
    storeAndReport(m_name, value, m_onChange, this);
}

void TProgramInfo::SetPlayMode(std::uint8_t value)
{
    storeAndReport(m_playMode, value, m_onChange, this);
}

void TProgramInfo::SetPlayLength(int value)
{
    storeAndReport(m_playLength, value, m_onChange, this);
}

void TProgramInfo::SetStartTime(double value)
{
    storeAndReport(m_startTime, value, m_onChange, this);
}

void TProgramInfo::SetEndTime(double value)
{
    storeAndReport(m_endTime, value, m_onChange, this);
}

void TProgramInfo::SetWeekDays(std::uint8_t value)
{
    // Compares all eight bits, so going from 0x7F to 0xFF reports a change although GetWeekDays
    // returns 0x7F both times.
    storeAndReport(m_weekDays, value, m_onChange, this);
}

void TProgramInfo::SetDynamicBackgroundEnabled(bool value)
{
    storeAndReport(m_dynamicBackgroundEnabled, value, m_onChange, this);
}

void TProgramInfo::SetDynamicBackgroundStyle(int value)
{
    storeAndReport(m_dynamicBackgroundStyle, value, m_onChange, this);
}

void TProgramInfo::SetDynamicBackgroundSpeed(int value)
{
    storeAndReport(m_dynamicBackgroundSpeed, value, m_onChange, this);
}

void TProgramInfo::SetWeekDayBits(std::uint8_t bits)
{
    // With 0xFF stored and bits 0x03, bit 7 survives as 0x80 and the result is 0x83, which
    // GetWeekDays returns as 0x03.
    m_weekDays = std::uint8_t((m_weekDays & ~AllWeekDays) | (bits & AllWeekDays));
}

// --- Canvas and regions ----------------------------------------------------

TSignColors TProgramInfo::SignColors() const
{
    return Display ? TSignColors(Display->MonitorInfo()) : TSignColors();
}

TWinRect TProgramInfo::GetInnerRect() const
{
    const int border = m_flashBorder->Enabled() ? m_flashBorder->GetBorderWidth() : 0;
    // Inclusive edges explain the - 1: a 64 × 32 program with a border 1 wide gives 1, 1, 62, 30,
    // and without a border 0, 0, 63, 31.
    return {border, border, m_width - border - 1, m_height - border - 1};
}

int TProgramInfo::GetMinInnerSide() const
{
    const TWinRect inner = GetInnerRect();
    // The + 1 turns inclusive edges back into lengths: 1 … 62 by 1 … 30 is 62 × 30, so the result
    // is 30.
    return std::min(inner.Right - inner.Left + 1, inner.Bottom - inner.Top + 1);
}

void TProgramInfo::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
    if (m_canvas) {
        // Only the canvas is measured in screen pixels; a width of 64 at zoom 3 makes it 192 wide,
        // while the regions' area below stays in display pixels.
        const int screenWidth = width * m_zoom;
        const int screenHeight = height * m_zoom;
        m_canvas->setSizeConstraints(TRegionInfo::MinCanvasSide, TRegionInfo::MinCanvasSide, screenWidth,
                                     screenHeight);
        m_canvas->setBounds(m_canvas->left(), m_canvas->top(), screenWidth, screenHeight);
    }
    const TWinRect inner = GetInnerRect();
    for (TRegionInfo *region : m_regions)
        region->SetProgramArea(inner);
}

void TProgramInfo::SetZoom(int value)
{
    if (value == m_zoom)
        return;
    m_zoom = value;
    if (m_canvas)
        m_canvas->SetZoom(value);
    for (TRegionInfo *region : m_regions)
        region->SetZoom(value);
}

void TProgramInfo::SetVisible(bool value)
{
    if (m_canvas)
        m_canvas->setVisible(value);
    if (value) {
        m_flashBorder->ShowStripAgain();
        ClearCanvas();
    }
    for (TRegionInfo *region : m_regions)
        region->SetVisible(value);
}

void TProgramInfo::SetPreviewing(bool value)
{
    if (value == m_previewing)
        return;
    if (m_canvas)
        m_canvas->SetPlaying(value);
    for (TRegionInfo *region : m_regions)
        region->SetPreviewing(value);
    // Updated last, so Previewing() still returns the old state while the canvas and the regions
    // are being switched.
    m_previewing = value;
}

void TProgramInfo::ReloadRegions()
{
    ClearCanvas();
    for (TRegionInfo *region : m_regions)
        region->UpdateContent(nullptr);
}

void TProgramInfo::ClearCanvas()
{
    if (!m_canvas)
        return;
    m_canvas->contentBitmap().image().fill(TLedColor::Create(GetLedOffColor()).Argb);
    m_canvas->repaint();
}

void TProgramInfo::SetOnChange(TNotifyEvent handler)
{
    // The parameter is empty after the move, so the border and the list are given copies of the
    // member.
    m_onChange = std::move(handler);
    m_flashBorder->OnChange = m_onChange;
    m_regions.SetOnChange(m_onChange);
}

void TProgramInfo::RegionAdded(TRegionInfo *region)
{
    region->Program = this;
    // Program is set first, so the region can reach its program during the calls that follow.
    region->SetProgramArea(GetInnerRect());
    region->SetOnChange(m_onChange);
    region->SetZoom(m_zoom);
    // A region is made before it joins a program, so it drew without its
    // sign; one read from a file is hidden and draws when it is shown.
    region->FlashBorder().ShowStripAgain();
    if (region->IsVisible())
        region->Repaint();
    // The sender is the region, unlike the setters, which pass the program.
    Notify(m_onChange, region);
}

// --- Record ----------------------------------------------------------------

qsizetype TProgramInfo::GetDataSize() const
{
    // Has to agree byte for byte with SaveToWriter. Two regions with records of 1000 and 2000
    // bytes give 138 + 1004 + 2004 = 3146, the 4 being the kind in front of each record.
    qsizetype size = FixedDataSize;
    for (const TRegionInfo *region : m_regions)
        size += 4 + region->GetDataSize();
    return size;
}

void TProgramInfo::SaveToWriter(ByteWriter &writer) const
{
    writer.fixedAnsi(m_name, NameSize);
    m_flashBorder->SaveToWriter(writer);
    writer.i32(m_playMode);
    writer.i32(m_playLength);
    writer.f64(m_startTime);
    writer.f64(m_endTime);
    // Written through the getter, so bit 7 of the week days does not reach the record.
    writer.i32(GetWeekDays());
    writer.boolean(m_dynamicBackgroundEnabled);
    writer.i32(m_dynamicBackgroundStyle);
    writer.i32(m_dynamicBackgroundSpeed);
    writer.i32(m_regions.count());
    for (const TRegionInfo *region : m_regions) {
        writer.i32(region->Kind);
        region->SaveToWriter(writer);
    }
}

QByteArray TProgramInfo::SaveToBytes() const
{
    ByteWriter writer(GetDataSize());
    SaveToWriter(writer);
    return writer.take();
}

void TProgramInfo::LoadFromReader(ByteReader &reader)
{
    // Fields are assigned directly, not through the setters, so reading the settings raises no
    // OnChange. The order must match SaveToWriter, as the record has no field markers.
    m_name = reader.fixedAnsi(NameSize);
    m_flashBorder->LoadFromReader(reader);
    m_playMode = std::uint8_t(reader.i32() & 0xFF);
    m_playLength = reader.i32();
    m_startTime = reader.f64();
    m_endTime = reader.f64();
    SetWeekDayBits(std::uint8_t(reader.i32() & 0xFF));
    m_dynamicBackgroundEnabled = reader.boolean();
    m_dynamicBackgroundStyle = reader.i32();
    m_dynamicBackgroundSpeed = reader.i32();
    // Checks the count against the smallest possible entry before the loop, so a damaged count
    // fails here instead of driving the loop.
    const qsizetype count = reader.checkedCount(reader.i32(), MinRegionEntrySize);
    for (qsizetype i = 0; i < count; ++i)
        loadRegion(reader);
}

void TProgramInfo::loadRegion(ByteReader &reader)
{
    // Region records carry no length, so a region of an unknown kind cannot
    // be skipped: the data after it would be read with the wrong layout.
    const int kind = TRegionInfo::StoredKind(reader.i32());
    if (kind >= RegionTypeCount)
        reader.fail();
    // The small square is a placeholder; the region takes its real geometry from the record.
    std::unique_ptr<TRegionInfo> region = RegionKindRegistry::Create(kind, m_canvasOwner, nullptr, nullptr,
                                                                     ReaderRegionSide, ReaderRegionSide);
    if (!region)
        throw QvError(QStringLiteral("Region kind %1 is not registered").arg(kind));
    // The region has no Program until it joins the list, so it is told the sign's size directly
    // before it reads its record.
    region->SignSize = QSize(m_width, m_height);
    region->LoadFromReader(reader);
    // Hidden before it is added, so RegionAdded skips the repaint.
    region->SetVisible(false);
    region->SetSelected(false);
    // Adding comes last: if reading throws, the half-read region is freed here and never enters
    // the list.
    m_regions.add(std::move(region));
}

void TProgramInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TProgramInfo::AfterSave()
{
    for (TRegionInfo *region : m_regions)
        region->AfterSave();
}

std::unique_ptr<TProgramInfo> TProgramInfo::Clone() const
{
    auto copy = std::make_unique<TProgramInfo>(m_canvasOwner, m_width, m_height);
    const QByteArray record = SaveToBytes();
    // Only what the record holds comes across; the card file names, for example, stay empty in the
    // copy.
    copy->LoadFromBytes(record, 0, record.size());
    copy->CopyDocumentsOf(*this);
    return copy;
}

void TProgramInfo::CopyDocumentsOf(const TProgramInfo &source)
{
    const auto newName = [] { return TSystemConfigHandler::Instance().GetTempRtfFileName(); };
    // Regions are paired by index, which works because the record keeps their order. With unequal
    // counts the surplus regions are left alone.
    const int count = std::min(m_regions.count(), source.Regions().count());
    for (int i = 0; i < count; ++i)
        CopyRichTextDocuments(*source.Regions().GetItem(i), *m_regions.GetItem(i), newName, true);
}

// --- TProgramList ----------------------------------------------------------

void TProgramList::SetVisible(bool value)
{
    for (TProgramInfo *program : *this)
        program->SetVisible(value);
}
