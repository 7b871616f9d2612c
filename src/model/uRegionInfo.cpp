#include "uRegionInfo.h"

#include "BorderStrips.h"
#include "ByteStream.h"
#include "MessageText.h"
#include "NamedFile.h"
#include "QvError.h"
#include "RegionKindSupport.h"
#include "RtfReader.h"
#include "SafeFile.h"
#include "uAnimateType.h"
#include "uAnimatorImage.h"
#include "uLogHandler.h"
#include "uProgramInfo.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

// A display-pixel value in screen pixels; file values may be anything, so the
// product saturates instead of overflowing.
int scaled(int value, int zoom)
{
    const std::int64_t product = std::int64_t(value) * zoom;
    return int(std::clamp<std::int64_t>(product, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The last pixel of a run of `extent` pixels from `start`, without overflow.
std::int64_t lastPixel(int start, int extent)
{
    return std::int64_t(start) + extent - 1;
}

// Where a run of `extent` pixels at `position` lies inside low … high: at low
// when it starts left of it or does not fit, else ending at high when it
// reaches past it.
int insidePosition(int position, int low, int high, int extent)
{
    if (position < low)
        return low;
    if (lastPixel(position, extent) > high)
        return int(std::max<std::int64_t>(low, std::int64_t(high) - extent + 1));
    return position;
}

// The extent of a run from `position` cut at high; never less than one pixel.
int insideExtent(int extent, int position, int high)
{
    if (lastPixel(position, extent) <= high)
        return extent;
    return int(std::max<std::int64_t>(1, std::int64_t(high) - position + 1));
}

// The part of `area` on a sign of `size`; at least one pixel at the sign's
// nearest edge when none of it is on the sign.
TWinRect insideSign(const TWinRect &area, const QSize &size)
{
    TWinRect inside;
    inside.Left = std::clamp(area.Left, 0, size.width() - 1);
    inside.Top = std::clamp(area.Top, 0, size.height() - 1);
    inside.Right = std::clamp(area.Right, inside.Left, size.width() - 1);
    inside.Bottom = std::clamp(area.Bottom, inside.Top, size.height() - 1);
    return inside;
}

constexpr int RandomEffectFirst = 6;
constexpr int RandomEffectCount = 41;
constexpr int TimeKindInterval = 1000;
constexpr int AnimationInterval = 100;
constexpr int SpeedIntervalUnit = 10;

const QString CompanionSuffix = QStringLiteral(".rvf");

} // namespace

// --- TRegionBaseInfo -------------------------------------------------------

void TRegionBaseInfo::SetX(int value)
{
    if (!Owner) {
        m_x = value;
        return;
    }
    const TWinRect &area = Owner->ProgramArea();
    if (setPosition(m_x, value, area.Left, area.Right, m_width))
        moveCanvas(true);
}

void TRegionBaseInfo::SetY(int value)
{
    if (!Owner) {
        m_y = value;
        return;
    }
    const TWinRect &area = Owner->ProgramArea();
    if (setPosition(m_y, value, area.Top, area.Bottom, m_height))
        moveCanvas(false);
}

// False when the value is the current one.
bool TRegionBaseInfo::setPosition(int &field, int value, int low, int high, int extent)
{
    if (value == field)
        return false;
    if (value < low || lastPixel(value, extent) > high) {
        field = value < low ? low : int(std::int64_t(high) - extent + 1);
        Owner->BaseInfoChanged();
    } else {
        field = value;
        Notify(OnChange, this);
    }
    return true;
}

void TRegionBaseInfo::SetWidth(int value)
{
    if (!Owner) {
        if (value != m_width) {
            m_width = value;
            Notify(OnChange, this);
        }
        return;
    }
    const TWinRect &area = Owner->ProgramArea();
    if (setExtent(m_width, value, m_x, area.Right, true))
        Owner->BaseInfoChanged();
}

void TRegionBaseInfo::SetHeight(int value)
{
    if (!Owner) {
        if (value != m_height) {
            m_height = value;
            Notify(OnChange, this);
        }
        return;
    }
    const TWinRect &area = Owner->ProgramArea();
    if (setExtent(m_height, value, m_y, area.Bottom, false))
        Owner->BaseInfoChanged();
}

// True when the value had to be cut to the area.
bool TRegionBaseInfo::setExtent(int &field, int value, int position, int high, bool horizontal)
{
    if (value == field)
        return false;
    field = value;
    Notify(OnChange, this);
    const bool cut = lastPixel(position, field) > high;
    if (cut)
        field = insideExtent(field, position, high);
    resizeCanvas(horizontal);
    return cut;
}

void TRegionBaseInfo::moveCanvas(bool horizontal)
{
    if (IRegionCanvas *canvas = Owner->Canvas()) {
        const int zoom = Owner->Zoom();
        if (horizontal)
            canvas->setBounds(scaled(m_x, zoom), canvas->top(), canvas->width(), canvas->height());
        else
            canvas->setBounds(canvas->left(), scaled(m_y, zoom), canvas->width(), canvas->height());
    }
}

void TRegionBaseInfo::resizeCanvas(bool horizontal)
{
    if (IRegionCanvas *canvas = Owner->Canvas()) {
        const int zoom = Owner->Zoom();
        if (horizontal)
            canvas->setBounds(canvas->left(), canvas->top(), scaled(m_width, zoom), canvas->height());
        else
            canvas->setBounds(canvas->left(), canvas->top(), canvas->width(), scaled(m_height, zoom));
    }
}

void TRegionBaseInfo::SaveToWriter(ByteWriter &writer) const
{
    writer.fixedAnsi(Name, NameSize);
    writer.i32(m_x);
    writer.i32(m_y);
    writer.i32(m_width);
    writer.i32(m_height);
}

void TRegionBaseInfo::LoadFromReader(ByteReader &reader)
{
    Name = reader.fixedAnsi(NameSize);
    const int x = reader.i32();
    const int y = reader.i32();
    const int width = reader.i32();
    const int height = reader.i32();
    if (width <= 0 || height <= 0)
        reader.fail();
    SetX(x);
    SetY(y);
    SetWidth(width);
    SetHeight(height);
}

void TRegionBaseInfo::KeepInsideArea()
{
    const TWinRect &area = Owner->ProgramArea();
    const int x = insidePosition(m_x, area.Left, area.Right, m_width);
    const int y = insidePosition(m_y, area.Top, area.Bottom, m_height);
    const int width = std::min(m_width, insideExtent(m_width, x, area.Right));
    const int height = std::min(m_height, insideExtent(m_height, y, area.Bottom));
    if (x == m_x && y == m_y && width == m_width && height == m_height)
        return;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    Owner->UpdateCanvasBounds();
    Owner->BaseInfoChanged();
}

// --- TRegionDisplayInfo ----------------------------------------------------

TEntrySettings &TRegionDisplayInfo::entry()
{
    TEntrySettings *item = Owner ? Owner->CurrentEntrySettings() : nullptr;
    return item ? *item : m_own;
}

const TEntrySettings &TRegionDisplayInfo::entry() const
{
    return const_cast<TRegionDisplayInfo *>(this)->entry();
}

void TRegionDisplayInfo::store(std::int32_t &field, int value)
{
    if (field == value)
        return;
    field = value;
    Notify(OnChange, this);
}

int TRegionDisplayInfo::GetDisplayMode() const
{
    return entry().DisplayMode;
}

void TRegionDisplayInfo::SetDisplayMode(int value)
{
    store(entry().DisplayMode, value);
}

void TRegionDisplayInfo::SetDisplayStyle(int value)
{
    store(m_displayStyle, value);
}

void TRegionDisplayInfo::SetClearMode(int value)
{
    store(m_clearMode, value);
}

int TRegionDisplayInfo::GetSpeed() const
{
    return entry().Speed;
}

void TRegionDisplayInfo::SetSpeed(int value)
{
    store(entry().Speed, value);
}

int TRegionDisplayInfo::GetStayTime() const
{
    return entry().StayTime;
}

void TRegionDisplayInfo::SetStayTime(int value)
{
    store(entry().StayTime, value);
}

bool TRegionDisplayInfo::HasKnownDisplayMode() const
{
    return AnimateTypeFromOrdinal(GetDisplayMode()).has_value();
}

void TRegionDisplayInfo::SaveToWriter(ByteWriter &writer) const
{
    writer.i32(m_own.DisplayMode);
    writer.i32(m_displayStyle);
    writer.i32(m_clearMode);
    writer.i32(m_own.Speed);
    writer.i32(m_own.StayTime);
}

void TRegionDisplayInfo::LoadFromReader(ByteReader &reader)
{
    m_own.DisplayMode = reader.i32();
    m_displayStyle = reader.i32();
    m_clearMode = reader.i32();
    m_own.Speed = reader.i32();
    m_own.StayTime = reader.i32();
}

// --- TRegionFlashBorder ----------------------------------------------------

void TRegionFlashBorder::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    if (Canvas) {
        Canvas->SetHasFlashBorder(value);
        Notify(OnBorderImageChange, this);
    }
    Notify(OnChange, this);
}

void TRegionFlashBorder::SetKind(std::uint8_t value)
{
    m_kind = value;
    applyStrip();
}

void TRegionFlashBorder::SetColorIndex(int value)
{
    if (value < 0)
        return;
    m_colorIndex = value;
    applyStrip();
}

void TRegionFlashBorder::applyStrip()
{
    // The canvas gets a missing strip too, so the preview never shows a
    // border that the card data leave out.
    AssignBorderBitmap(ReloadBitmap());
    Notify(OnChange, this);
}

void TRegionFlashBorder::SetSpeed(int value)
{
    if (value == m_speed)
        return;
    m_speed = value;
    Notify(OnChange, this);
    if (Canvas)
        Canvas->setBorderSpeed(value);
}

void TRegionFlashBorder::SetStyle(int value)
{
    if (value == m_style)
        return;
    m_style = value;
    Notify(OnChange, this);
    if (Canvas)
        Canvas->setBorderStyle(value);
}

const TLedBitmap &TRegionFlashBorder::ReloadBitmap()
{
    m_bitmap = BorderStrips::bitmap(m_kind, m_colorIndex);
    return m_bitmap;
}

void TRegionFlashBorder::AssignBorderBitmap(const TLedBitmap &strip)
{
    if (&strip != &m_bitmap)
        m_bitmap = strip;
    if (Canvas) {
        Canvas->SetBorderBitmap(shownStrip());
        Notify(OnBorderImageChange, this);
    }
}

void TRegionFlashBorder::ShowStripAgain()
{
    if (Canvas)
        Canvas->RecolourBorderBitmap(shownStrip());
}

TLedBitmap TRegionFlashBorder::shownStrip() const
{
    return (SignColors ? SignColors() : TSignColors()).ShowBorderStrip(m_bitmap);
}

void TRegionFlashBorder::SaveToWriter(ByteWriter &writer) const
{
    writer.boolean(m_enabled);
    writer.i32(m_kind);
    writer.i32(m_colorIndex);
    writer.i32(m_speed);
    writer.i32(m_style);
}

void TRegionFlashBorder::LoadFromReader(ByteReader &reader)
{
    SetEnabled(reader.boolean());
    SetKind(std::uint8_t(reader.i32() & 0xFF));
    SetColorIndex(reader.i32());
    SetSpeed(reader.i32());
    SetStyle(reader.i32());
}

// --- TRtfInfo --------------------------------------------------------------

void TRtfInfo::SetAlignment(std::uint8_t value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    Notify(OnChange, this);
}

void TRtfInfo::SetVertAlignment(std::uint8_t value)
{
    if (value == m_vertAlignment)
        return;
    m_vertAlignment = value;
    Notify(OnChange, this);
}

// --- TRegionInfo -----------------------------------------------------------

TRegionInfo::TRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height)
    : Node(node), m_canvasOwner(owner), m_programArea{0, 0, width, height}, m_random(std::random_device{}())
{
    m_canvas = ModelViews::CreateCanvas(owner);
    if (m_canvas) {
        m_canvas->setSizeConstraints(MinCanvasSide, MinCanvasSide, width, height);
        m_canvas->setBorderSpeed(DefaultBorderSpeed);
        m_canvas->setBorderStyle(DefaultBorderStyle);
    }

    m_baseInfo = std::make_unique<TRegionBaseInfo>(this);
    if (templ) {
        m_baseInfo->Name = templ->Name;
        m_baseInfo->SetX(templ->X());
        m_baseInfo->SetY(templ->Y());
        m_baseInfo->SetWidth(templ->Width());
        m_baseInfo->SetHeight(templ->Height());
    }
    if (m_canvas) {
        m_canvas->setBounds(GetX(), GetY(), GetWidth(), GetHeight());
        // The resize callback is connected only at the end, so the content
        // takes the region's size here: a new region draws at once as the
        // same region read from a file does.
        m_canvas->UpdateBitmapSizes();
        m_canvas->setVisible(true);
    }

    m_flashBorder = std::make_unique<TRegionFlashBorder>(m_canvas.get());
    m_flashBorder->SignColors = [this] { return SignColors(); };
    m_displayInfo = std::make_unique<TRegionDisplayInfo>(this);

    SyncBounds = true;
    Loaded = true;
    m_animator = std::make_unique<AnimatorImage>(m_displayInfo->GetSpeed(), m_displayInfo->GetStayTime());
    // Connected last: the canvas's callbacks reach the kind's content, which
    // exists only once the kind's constructor runs.
    connectCanvas();
}

TRegionInfo::~TRegionInfo()
{
    m_animator->Stop();
    if (m_canvas) {
        m_canvas->OnResize = nullptr;
        m_canvas->OnMove = nullptr;
        m_canvas->OnSelect = nullptr;
        m_canvas.reset();
    }
}

void TRegionInfo::connectCanvas()
{
    if (!m_canvas)
        return;
    m_canvas->OnResize = [this] { CanvasResize(); };
    m_canvas->OnMove = [this] { CanvasMove(); };
    m_canvas->OnSelect = [this] { CanvasMouseDown(); };
}

TLedRect TRegionInfo::GetRect() const
{
    return TLedRect::Create(GetX(), GetY(), GetWidth(), GetHeight());
}

TLedRect TRegionInfo::GetContentRect() const
{
    const int border = m_flashBorder->Enabled() ? m_flashBorder->GetBorderWidth() : 0;
    return TLedRect::Create(GetX() + border, GetY() + border, GetWidth() - 2 * border, GetHeight() - 2 * border);
}

void TRegionInfo::SetProgramArea(const TWinRect &area)
{
    m_programArea = area;
    if (m_canvas)
        m_canvas->SetLimitRect(area);
    m_baseInfo->KeepInsideArea();
}

bool TRegionInfo::IsSelected() const
{
    return m_canvas ? m_canvas->isSelected() : m_selected;
}

void TRegionInfo::SetSelected(bool value)
{
    if (value != IsSelected()) {
        m_selected = value;
        if (m_canvas)
            m_canvas->SetSelected(value);
    }
    if (value)
        SetVisible(true);
}

bool TRegionInfo::IsVisible() const
{
    return m_canvas ? m_canvas->isVisible() : m_visible;
}

void TRegionInfo::SetVisible(bool value)
{
    if (value == IsVisible())
        return;
    m_visible = value;
    if (m_canvas)
        m_canvas->setVisible(value);
    if (value) {
        m_flashBorder->ShowStripAgain();
        UpdateContent(nullptr);
    }
}

void TRegionInfo::SetZoom(int value)
{
    if (value == m_zoom)
        return;
    m_zoom = value;
    if (m_canvas)
        m_canvas->SetZoom(value);
}

void TRegionInfo::SetName(const QString &value)
{
    if (value != m_baseInfo->Name)
        m_baseInfo->Name = value;
    BaseInfoChanged();
}

void TRegionInfo::SetOnChange(TNotifyEvent handler)
{
    m_onChange = std::move(handler);
    m_baseInfo->OnChange = m_onChange;
    m_displayInfo->OnChange = m_onChange;
    m_flashBorder->OnChange = m_onChange;
}

void TRegionInfo::AlignLeft()
{
    m_baseInfo->SetX(0);
}

void TRegionInfo::AlignRight()
{
    m_baseInfo->SetX(m_programArea.Right);
}

void TRegionInfo::AlignTop()
{
    m_baseInfo->SetY(0);
}

void TRegionInfo::AlignBottom()
{
    m_baseInfo->SetY(m_programArea.Bottom);
}

void TRegionInfo::UpdateCanvasBounds()
{
    if (!m_canvas)
        return;
    std::function<void()> onResize = std::exchange(m_canvas->OnResize, nullptr);
    m_canvas->setBounds(scaled(GetX(), m_zoom), scaled(GetY(), m_zoom), scaled(GetWidth(), m_zoom),
                        scaled(GetHeight(), m_zoom));
    m_canvas->UpdateBitmapSizes();
    m_canvas->OnResize = std::move(onResize);
}

TSignColors TRegionInfo::SignColors() const
{
    return Program ? Program->SignColors() : TSignColors();
}

void TRegionInfo::ShowContent()
{
    if (!m_canvas)
        return;
    TLedBitmap &content = m_canvas->contentBitmap();
    content = SignColors().Show(std::move(content));
    m_canvas->repaint();
}

void TRegionInfo::CanvasResize()
{
    if (!m_canvas)
        return;
    m_canvas->UpdateBitmapSizes();
    if (SyncBounds) {
        m_baseInfo->SetX(m_canvas->left() / m_zoom);
        m_baseInfo->SetY(m_canvas->top() / m_zoom);
        m_baseInfo->SetWidth(m_canvas->width() / m_zoom);
        m_baseInfo->SetHeight(m_canvas->height() / m_zoom);
    }
    if (Loaded)
        UpdateContent(nullptr);
    else
        Repaint();
    BaseInfoChanged();
}

void TRegionInfo::CanvasMove()
{
    if (!m_canvas)
        return;
    m_baseInfo->SetX(m_canvas->left() / m_zoom);
    m_baseInfo->SetY(m_canvas->top() / m_zoom);
    BaseInfoChanged();
}

void TRegionInfo::CanvasMouseDown()
{
    if (OnSelectNode)
        OnSelectNode(Node);
}

void TRegionInfo::BaseInfoChanged()
{
    if (OnBaseInfoChange)
        OnBaseInfoChange(this);
}

void TRegionInfo::PageChanged()
{
    if (OnPageChange)
        OnPageChange(this);
}

// --- Preview ---------------------------------------------------------------

int TRegionInfo::contentInterval() const
{
    // A speed of 0 or less from a file would spin the timer (or stop it).
    return std::max(m_displayInfo->GetSpeed(), 1) * SpeedIntervalUnit;
}

bool TRegionInfo::isTimeKind() const
{
    return Kind == rtClock || Kind == rtWatch || Kind == rtTiming;
}

void TRegionInfo::SetPreviewing(bool value)
{
    if (value == m_previewing)
        return;
    if (m_canvas)
        m_canvas->SetPlaying(value);
    m_previewing = value;
    m_waitingForPages = false;
    if (!value) {
        m_animator->Stop();
        return;
    }
    if (Kind == rtTempreture)
        return;
    // A picture region counts the page shown, which its first frame moves
    // on from; its rounds go on from where the last one ended (the next
    // item, or a page that was still being laid out).
    Page = Kind == rtPicture ? 0 : 1;
    m_animator->OnFinish = [this](AnimatorImage *) { previewFinished(); };
    m_animator->Param = m_displayInfo->GetSpeed();
    // Time kinds show each second at once; their display mode is left as it
    // is, so that a preview changes nothing a save would write.
    if (isTimeKind()) {
        m_animator->Interval = TimeKindInterval;
    } else {
        m_animator->Interval = contentInterval();
    }
    StartPreviewRound();
}

int TRegionInfo::NextPreviewEffect()
{
    const int mode = m_displayInfo->GetDisplayMode();
    if (mode != int(AnimateType::Auto))
        return mode;
    return RandomEffectFirst + int(std::uniform_int_distribution<int>(0, RandomEffectCount - 1)(m_random));
}

void TRegionInfo::StartPreviewRound()
{
    m_waitingForPages = false;
    int effect = NextPreviewEffect();
    m_animationRound = Kind == rtPicture && IsShowingAnimation();
    if (Kind == rtPicture) {
        // Each item plays at its own pace, an animation at the pace of its frames.
        m_animator->Interval = m_animationRound ? AnimationInterval : contentInterval();
        if (m_animationRound)
            effect = int(AnimateType::Animator01);
    }
    if (Kind == rtFlashText || isTimeKind())
        effect = int(AnimateType::Animator01);
    const std::optional<AnimateType> type = AnimateTypeFromOrdinal(effect);
    if (!type) {
        // A display mode from a file that names no effect: the region plays
        // nothing, and the user is told which one it is.
        TLogHandler::Log(QStringLiteral("Preview of region \"%1\": display mode %2 has no entry effect")
                             .arg(GetName())
                             .arg(effect));
        if (OnUnknownDisplayMode)
            OnUnknownDisplayMode(this);
        return;
    }
    const int startPage = Page;
    // The effect moves the content's pixels as the sign shows them.
    const TSignColors colors = SignColors();
    const TLedBitmap first = colors.Show(NextFrame());
    // The immediate effect never shows its start picture: its first tick
    // shows that page again (an animation's first frame), as the sign
    // starts with it.
    const bool immediate = *type == AnimateType::Animator01;
    if (immediate)
        Page = startPage;
    // No page yet (its layout still runs, or there is no content): the
    // player stays off, and pages that arrive start the round.
    m_waitingForPages = first.isNull();
    // The immediate effect draws an unlit frame for a page still being laid
    // out; the page shown stays instead until the next one comes.
    const auto pageAwaited = std::make_shared<bool>(false);
    m_animator->OnFrame = [this, immediate, pageAwaited](AnimatorImage *, int, const TLedBitmap &frame, int) {
        if (!immediate || !*pageAwaited || m_animationRound)
            previewFrame(frame);
    };
    m_animator->Start(*type, first, 0, [this, colors, pageAwaited](int) {
        TLedBitmap page = NextFrame();
        *pageAwaited = page.isNull() && GetLayoutProgress().Running;
        return colors.Show(std::move(page));
    });
}

void TRegionInfo::PreviewPagesArrived(const TPreviewPages &pages)
{
    const bool shownPageChanged = pages.ShownPageChanged(Page);
    PageCount = std::max(1, pages.Count());
    if (!pages.Running() && !pages.Error().isEmpty())
        RegionKind::LogContentError(*this, pages.Error());
    PageChanged();
    // A running preview draws its own frames.
    if (shownPageChanged && !m_previewing)
        Repaint();
    if (m_previewing && m_waitingForPages && !m_animator->Running)
        StartPreviewRound();
    if (OnLayoutProgress)
        OnLayoutProgress(this);
}

void TRegionInfo::previewFrame(const TLedBitmap &frame)
{
    // The immediate effect never ends by itself: an animation's round ends
    // once the content has moved on to an item that is no animation, so
    // that it enters with its own effect.
    if (m_animationRound && !IsShowingAnimation()) {
        StartPreviewRound();
        return;
    }
    if (m_canvas)
        m_canvas->DrawEffectFrame(frame);
}

void TRegionInfo::previewFinished()
{
    if (m_previewing)
        StartPreviewRound();
}

// --- Record ----------------------------------------------------------------

void TRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    writer.i32(m_programArea.Left);
    writer.i32(m_programArea.Top);
    writer.i32(m_programArea.Right);
    writer.i32(m_programArea.Bottom);
    writer.i32(Kind);
    m_baseInfo->SaveToWriter(writer);
    m_displayInfo->SaveToWriter(writer);
    m_flashBorder->SaveToWriter(writer);
}

void TRegionInfo::LoadFromReader(ByteReader &reader)
{
    SyncBounds = false;
    m_programArea.Left = reader.i32();
    m_programArea.Top = reader.i32();
    m_programArea.Right = reader.i32();
    m_programArea.Bottom = reader.i32();
    // The program's entry chose this region's class by its kind; a record of
    // another kind would be read with the wrong layout.
    if (StoredKind(reader.i32()) != Kind)
        reader.fail();
    m_baseInfo->LoadFromReader(reader);
    m_displayInfo->LoadFromReader(reader);
    m_flashBorder->LoadFromReader(reader);
    // Placed on the sign as the program will place it, before a kind lays
    // out its content at the region's size.
    if (!SignSize.isEmpty())
        SetProgramArea(insideSign(m_programArea, SignSize));
    SyncBounds = true;
}

QByteArray TRegionInfo::SaveToBytes() const
{
    ByteWriter writer(GetDataSize());
    SaveToWriter(writer);
    return writer.take();
}

void TRegionInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

// --- TRegionList -----------------------------------------------------------

void TRegionList::SelectRegion(int index)
{
    if (index < 0 || index >= count())
        return;
    TRegionInfo *chosen = at(index);
    for (TRegionInfo *region : *this) {
        if (region != chosen)
            region->SetSelected(false);
    }
    chosen->SetSelected(true);
}

// --- Copies of rich-text documents -----------------------------------------

namespace {

// A document file's content read as every document is (NamedFile): none
// when there is no such file, and none, with the reason logged, when it is
// no file to copy (a FIFO, a device, a folder, a file beyond the bound).
std::optional<QByteArray> contentToCopy(const QString &fileName)
{
    try {
        return NamedFile::ReadIfPresent(fileName, RtfReader::MaxFileSize);
    } catch (...) {
        TLogHandler::Log(QStringLiteral("Document not copied: ") + DescribeCurrentException());
        return std::nullopt;
    }
}

// Writes `content` over `to`; false, and no file left there, when that failed.
bool writeCopy(const QString &to, const std::optional<QByteArray> &content)
{
    try {
        if (content) {
            SafeFile::write(to, *content);
            return true;
        }
    } catch (const QvError &) {
    }
    QFile::remove(to);
    return false;
}

} // namespace

void CopyRichTextDocuments(const TRegionInfo &source, TRegionInfo &copy, const std::function<QString()> &newName,
                           bool withCompanion)
{
    for (const TRichTextDocument &document : source.GetRichTextDocuments()) {
        const std::optional<QByteArray> content = contentToCopy(document.FileName);
        if (!content)
            continue;
        const QString target = newName();
        if (writeCopy(target, content) && withCompanion)
            writeCopy(target + CompanionSuffix, contentToCopy(document.FileName + CompanionSuffix));
        copy.SetRichTextDocument(document.ItemIndex, target);
    }
}
