#pragma once

#include "ChangeReportingList.h"
#include "uDataBase.h"
#include "uModelViews.h"
#include "uRegionInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class ByteReader;
class ByteWriter;
class QObject;
class TLedFactory;

// One screenful that a sign shows for a while: regions on a canvas of the
// sign's size, an optional moving border around the whole program, a play
// schedule and an optional animated background. A display owns its programs;
// a program owns its regions.
class TProgramInfo : public DataBase
{
public:
    static constexpr qsizetype FixedDataSize = 138;
    static constexpr qsizetype NameSize = 80;
    // The smallest region entry: its kind and the common region record.
    static constexpr qsizetype MinRegionEntrySize = 4 + TRegionInfo::CommonDataSize;
    // The side of the canvas of a region the record reader makes, before the
    // region reads its geometry.
    static constexpr int ReaderRegionSide = 8;

    // Play modes.
    enum : std::uint8_t { pmSequential = 0, pmFixedLength = 1, pmTimed = 2 };
    static constexpr std::uint8_t AllWeekDays = 0x7F;

    // `owner` is the control the canvas goes on (null: no canvas); width and
    // height are the sign's size in display pixels.
    TProgramInfo(QObject *owner, int width, int height);
    ~TProgramInfo() override;

    ITreeNode *Node = nullptr;
    // The display the program belongs to (not owned).
    TLedFactory *Display = nullptr;
    // The program's card files, set by the card-file builder; not stored.
    QString PcfFileName;
    QString BcfFileName;

    const QString &GetName() const { return m_name; }
    std::uint8_t GetPlayMode() const { return m_playMode; }
    int GetPlayLength() const { return m_playLength; }
    // Windows day counts: days since 1899-12-30, the fraction the time of day.
    double GetStartTime() const { return m_startTime; }
    double GetEndTime() const { return m_endTime; }
    // Bit 0 Sunday … bit 6 Saturday.
    std::uint8_t GetWeekDays() const { return m_weekDays & AllWeekDays; }
    bool GetDynamicBackgroundEnabled() const { return m_dynamicBackgroundEnabled; }
    int GetDynamicBackgroundStyle() const { return m_dynamicBackgroundStyle; }
    int GetDynamicBackgroundSpeed() const { return m_dynamicBackgroundSpeed; }

    // Each setter stores and reports OnChange only when the value differs.
    void SetName(const QString &value);
    void SetPlayMode(std::uint8_t value);
    void SetPlayLength(int value);
    void SetStartTime(double value);
    void SetEndTime(double value);
    // The whole byte.
    void SetWeekDays(std::uint8_t value);
    void SetDynamicBackgroundEnabled(bool value);
    void SetDynamicBackgroundStyle(int value);
    void SetDynamicBackgroundSpeed(int value);
    // Bits 0 … 6 of `bits` into the week days, bit 7 kept; reports nothing.
    void SetWeekDayBits(std::uint8_t bits);

    IRegionCanvas *Canvas() const { return m_canvas.get(); }
    QObject *CanvasOwner() const { return m_canvasOwner; }
    TRegionFlashBorder &FlashBorder() const { return *m_flashBorder; }
    TRegionList &Regions() { return m_regions; }
    const TRegionList &Regions() const { return m_regions; }
    int Zoom() const { return m_zoom; }
    bool Previewing() const { return m_previewing; }
    const TNotifyEvent &OnChange() const { return m_onChange; }
    // The program's size in display pixels (the canvas is this times the zoom).
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The colours of the display's sign; the shared filter's while the
    // program belongs to no display.
    TSignColors SignColors() const;

    // The area for regions in display pixels, Right and Bottom inclusive:
    // inside the flash border when it is enabled.
    TWinRect GetInnerRect() const;
    // The smaller side of the inner area (the side of a new square region).
    int GetMinInnerSide() const;

    // Resizes the canvas and gives every region the new inner area.
    void SetSize(int width, int height);
    void SetZoom(int value);
    // Showing clears the canvas; the regions follow.
    void SetVisible(bool value);
    void SetPreviewing(bool value);
    // Clears the canvas and rebuilds every region's content.
    void ReloadRegions();
    // Fills the canvas with the unlit-LED colour.
    void ClearCanvas();
    // Hands the handler to the flash border, the region list and every region.
    void SetOnChange(TNotifyEvent handler);
    // The region list's add event: the region gets the program, the inner
    // area, the handler and the zoom, and a shown region is drawn again in
    // the colours of the program's sign; then OnChange reports the region.
    void RegionAdded(TRegionInfo *region);

    // The record: 138 fixed bytes and one entry (kind, region record) per region.
    qsizetype GetDataSize() const;
    void SaveToWriter(ByteWriter &writer) const;
    QByteArray SaveToBytes() const;
    // Reports no change. Regions are made through the region-kind registry on
    // the program's canvas owner. A region kind outside 0 … 6, or a region
    // count the data cannot hold, raises the project file's damage error.
    void LoadFromReader(ByteReader &reader);
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);

    // Called after the project file was written.
    void AfterSave();

    // A copy on the same owner at zoom 1 with the same size and content; its
    // rich-text documents are copies (with their ".rvf" companions) under new
    // names. It has no node, no display and no handler.
    std::unique_ptr<TProgramInfo> Clone() const;
    // Gives every region of this program, read from `source`'s record, its
    // own copies of the source's rich-text documents.
    void CopyDocumentsOf(const TProgramInfo &source);

private:
    void loadRegion(ByteReader &reader);

    QObject *m_canvasOwner;
    int m_width;
    int m_height;
    QString m_name;
    std::unique_ptr<IRegionCanvas> m_canvas;
    std::unique_ptr<TRegionFlashBorder> m_flashBorder;
    std::uint8_t m_playMode = pmSequential;
    std::int32_t m_playLength = 600;
    double m_startTime = 0;
    double m_endTime = 0;
    std::uint8_t m_weekDays = AllWeekDays;
    bool m_dynamicBackgroundEnabled = false;
    std::int32_t m_dynamicBackgroundStyle = 0;
    std::int32_t m_dynamicBackgroundSpeed = 5;
    TRegionList m_regions;
    int m_zoom = 1;
    bool m_previewing = false;
    TNotifyEvent m_onChange;
};

// The programs of a display; it owns them. Adding a program reports OnChange
// and hands the handler to the program; removing one reports OnChange before
// the program is freed.
class TProgramList : public ChangeReportingList<TProgramInfo>
{
public:
    void SetVisible(bool value);
};
