#pragma once

#include "ByteStream.h"
#include "RegionKindRegistry.h"
#include "uModelViews.h"
#include "uRegionInfo.h"

#include <QByteArray>
#include <QObject>
#include <QList>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// Stand-ins for the window layer's canvases and for the region kinds, so the
// model can be tested on its own.
namespace ModelTest {

// A canvas that keeps what it is told, behaves like the real control where
// the model relies on it (a size change fires OnResize, SetLimitRect moves
// the control inside and fires OnMove, SetZoom rescales) and counts the rest.
class FakeCanvas : public IRegionCanvas
{
public:
    explicit FakeCanvas(QObject *owner) : Owner(owner) {}

    int left() const override { return Left; }
    int top() const override { return Top; }
    int width() const override { return Width; }
    int height() const override { return Height; }
    void setBounds(int left, int top, int width, int height) override
    {
        const bool resized = width != Width || height != Height;
        Left = left;
        Top = top;
        Width = width;
        Height = height;
        if (resized && OnResize)
            OnResize();
    }
    void setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) override
    {
        MaxWidth = maxWidth;
        MaxHeight = maxHeight;
    }
    bool isVisible() const override { return Visible; }
    void setVisible(bool visible) override { Visible = visible; }
    void sendToBack() override { SentToBack = true; }
    void SetLimitRect(const TWinRect &limit) override
    {
        Limit = limit;
        MaxWidth = (limit.Right - limit.Left + 1) * Zoom;
        MaxHeight = (limit.Bottom - limit.Top + 1) * Zoom;
        if (OnMove)
            OnMove();
    }
    bool isSelected() const override { return Selected; }
    void SetSelected(bool selected) override { Selected = selected; }
    void SetFrameVisible(bool visible) override { FrameVisible = visible; }
    void SetAllowDrag(bool allow) override { AllowDrag = allow; }
    bool isDragging() const override { return false; }
    void SetZoom(int zoom) override
    {
        Left = zoom * (Left / Zoom);
        Top = zoom * (Top / Zoom);
        Width = zoom * (Width / Zoom);
        Height = zoom * (Height / Zoom);
        Zoom = zoom;
    }
    void UpdateBitmapSizes() override { ++BitmapSizeUpdates; }
    TLedBitmap &contentBitmap() override { return Content; }
    void repaint() override { ++Repaints; }
    void SetHasFlashBorder(bool hasBorder) override { HasFlashBorder = hasBorder; }
    void SetBorderBitmap(const TLedBitmap &strip) override { BorderStrip = strip; }
    void setBorderSpeed(int speed) override { BorderSpeed = speed; }
    void setBorderStyle(int style) override { BorderStyle = style; }
    void SetPlaying(bool playing) override { Playing = playing; }
    void DrawEffectFrame(const TLedBitmap &frame) override { Frames.append(frame); }

    QObject *Owner;
    int Left = 0, Top = 0, Width = 65, Height = 17;
    int MaxWidth = 0, MaxHeight = 0;
    int Zoom = 1;
    TWinRect Limit{0, 0, 64, 17};
    bool Visible = false, Selected = true, FrameVisible = true, AllowDrag = true, SentToBack = false;
    bool HasFlashBorder = false, Playing = false;
    int BorderSpeed = 5, BorderStyle = 1;
    int BitmapSizeUpdates = 0, Repaints = 0;
    TLedBitmap Content{8, 8};
    TLedBitmap BorderStrip;
    QList<TLedBitmap> Frames;
};

// Installs itself as the view factory for its lifetime and keeps a pointer to
// every canvas it made (they belong to the model objects).
class FakeViews : public IModelViewFactory
{
public:
    FakeViews() { ModelViews::Install(this); }
    ~FakeViews() override { ModelViews::Install(nullptr); }

    std::unique_ptr<IRegionCanvas> CreateCanvas(QObject *owner) override
    {
        auto canvas = std::make_unique<FakeCanvas>(owner);
        Canvases.push_back(canvas.get());
        return canvas;
    }
    QObject *ProgramPanel() override { return &Panel; }
    void SetProgramPanelSize(int width, int height) override
    {
        PanelWidth = width;
        PanelHeight = height;
    }

    FakeCanvas *last() const { return Canvases.empty() ? nullptr : Canvases.back(); }

    QObject Panel;
    int PanelWidth = 0, PanelHeight = 0;
    std::vector<FakeCanvas *> Canvases;
};

// A region of `Kind` on a canvas of `views`, at (0, 0) without border in a
// program area of areaWidth × areaHeight, so that its content rectangle is
// its size; its canvas's content bitmap is sized to match.
template <typename Kind>
std::unique_ptr<Kind> makePlacedRegion(FakeViews &views, int width, int height, int areaWidth, int areaHeight)
{
    TRegionBaseInfo place;
    place.SetX(0);
    place.SetY(0);
    place.SetWidth(width);
    place.SetHeight(height);
    auto region = std::make_unique<Kind>(&views.Panel, &place, nullptr, areaWidth, areaHeight);
    views.last()->Content = TLedBitmap(width, height);
    return region;
}

// A region of any kind whose own record part is a length-prefixed payload, so
// that records of different sizes follow one another. Its content is a list
// of frames for the preview and a list of rich-text documents.
class FakeRegion : public TRegionInfo
{
public:
    FakeRegion(RegionType kind, QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height)
        : TRegionInfo(owner, templ, node, width, height)
    {
        Kind = kind;
    }

    qsizetype GetDataSize() const override { return CommonDataSize + 4 + Payload.size(); }
    void SaveToWriter(ByteWriter &writer) const override
    {
        TRegionInfo::SaveToWriter(writer);
        writer.i32(std::int32_t(Payload.size()));
        writer.bytes(Payload);
    }
    void LoadFromReader(ByteReader &reader) override
    {
        TRegionInfo::LoadFromReader(reader);
        Payload = reader.bytes(reader.checkedCount(reader.i32()));
    }

    void Repaint() override { ++Repaints; }
    void UpdateContent(const IRichTextEditor *) override { ++ContentUpdates; }
    TLedBitmap NextFrame() override { return NextFrameIndex < Frames.size() ? Frames[NextFrameIndex++] : TLedBitmap(); }
    void AfterSave() override { ++AfterSaves; }
    bool IsShowingAnimation() const override { return Animated; }
    TEntrySettings *CurrentEntrySettings() override { return Item; }
    std::unique_ptr<TRegionInfo> Clone() const override
    {
        auto copy = std::make_unique<FakeRegion>(Kind, CanvasOwner(), &BaseInfo(), nullptr,
                                                 ProgramArea().Right - ProgramArea().Left + 1,
                                                 ProgramArea().Bottom - ProgramArea().Top + 1);
        const QByteArray record = SaveToBytes();
        copy->LoadFromBytes(record, 0, record.size());
        return copy;
    }
    QList<TRichTextDocument> GetRichTextDocuments() const override
    {
        QList<TRichTextDocument> documents;
        for (int i = 0; i < Documents.size(); ++i)
            if (!Documents[i].isEmpty())
                documents.append({i, Documents[i]});
        return documents;
    }
    void SetRichTextDocument(int itemIndex, const QString &fileName) override
    {
        // The documents are not part of the record, so a copy read from it
        // starts without them.
        while (Documents.size() <= itemIndex)
            Documents.append(QString());
        Documents[itemIndex] = fileName;
    }

    QByteArray Payload;
    QList<TLedBitmap> Frames;
    qsizetype NextFrameIndex = 0;
    bool Animated = false;
    TEntrySettings *Item = nullptr;
    // Item position → document file (empty: an item that is no document).
    QStringList Documents;
    int Repaints = 0, ContentUpdates = 0, AfterSaves = 0;
};

inline std::unique_ptr<FakeRegion> makeRegion(RegionType kind = rtText, int areaWidth = 128, int areaHeight = 32,
                                              QObject *owner = nullptr)
{
    return std::make_unique<FakeRegion>(kind, owner, nullptr, nullptr, areaWidth, areaHeight);
}

// Keeps the region-kind registrations it found and restores them when it goes.
class ScopedKindRegistrations
{
public:
    ScopedKindRegistrations()
    {
        for (int kind = 0; kind < RegionTypeCount; ++kind)
            m_saved[std::size_t(kind)] = RegionKindRegistry::ConstructorOf(kind);
    }
    ~ScopedKindRegistrations()
    {
        for (int kind = 0; kind < RegionTypeCount; ++kind)
            RegionKindRegistry::Register(RegionType(kind), m_saved[std::size_t(kind)]);
    }
    ScopedKindRegistrations(const ScopedKindRegistrations &) = delete;
    ScopedKindRegistrations &operator=(const ScopedKindRegistrations &) = delete;

private:
    std::array<RegionKindRegistry::Constructor, RegionTypeCount> m_saved;
};

// Registers FakeRegion for every kind while it lives.
class ScopedFakeKinds : public ScopedKindRegistrations
{
public:
    ScopedFakeKinds()
    {
        for (int kind = 0; kind < RegionTypeCount; ++kind) {
            RegionKindRegistry::Register(RegionType(kind), [kind](QObject *owner, const TRegionBaseInfo *templ,
                                                                  ITreeNode *node, int width, int height) {
                return std::make_unique<FakeRegion>(RegionType(kind), owner, templ, node, width, height);
            });
        }
    }
};

// Counts the change reports a model object raises.
struct ChangeCounter
{
    int count = 0;
    void *lastSender = nullptr;
    TNotifyEvent handler()
    {
        return [this](void *sender) {
            ++count;
            lastSender = sender;
        };
    }
};

} // namespace ModelTest
