#pragma once

#include "ChangeReportingList.h"
#include "uDataBase.h"
#include "uModelViews.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ByteReader;
class ByteWriter;

// One sign of the project: its sign parameters and its programs. The card
// model of the sign limits how many programs and regions it takes and
// whether regions may overlap.
class TLedFactory : public DataBase
{
public:
    // Id, the sign record and the program count.
    static constexpr qsizetype FixedDataSize = 4 + TMonitorInfo::BinarySize + 4;

    TLedFactory();
    ~TLedFactory() override;

    // The display's program-list file, set by the card-file builder; not stored.
    QString CcfFileName;
    // The display's number, stored in its record.
    std::int32_t Id = 0;
    ITreeNode *Node = nullptr;
    // The program shown on the preview, set by the main window.
    int CurrentProgramIndex = 0;

    TMonitorInfo &MonitorInfo() { return m_monitorInfo; }
    const TMonitorInfo &MonitorInfo() const { return m_monitorInfo; }
    TProgramList &Programs() { return m_programs; }
    const TProgramList &Programs() const { return m_programs; }
    bool Previewing() const { return m_previewing; }
    const TNotifyEvent &OnChange() const { return m_onChange; }

    // The program at CurrentProgramIndex, the first one when the index is
    // outside the list, null without programs.
    TProgramInfo *GetCurrentProgram() const;
    // Only the current program previews.
    void SetPreviewing(bool value);
    void ReloadCurrentProgram();
    // Hands the handler to the sign, the program list and every program.
    void SetOnChange(TNotifyEvent handler);
    // The sign's colour mode changed: every region takes it.
    void ApplyColorMode(std::uint8_t value);
    // What the sign shows of its pictures changed (its colour mode, grey
    // level or threshold): every border strip is shown again and every shown
    // region rebuilds its content; hidden ones do when they are shown.
    void ShowSignColors();

    // False, with the message in `message`, when the card model does not allow
    // overlapping regions and two regions of one program overlap.
    bool CheckRegionOverlap(QString &message) const;
    bool IsProgramLimitExceeded(int addCount) const;
    bool IsRegionLimitExceeded(const TProgramInfo &program, int addCount) const;
    // For a kind outside 0 … 6: false, and maxCount is left as it was.
    bool IsRegionKindLimitExceeded(const TProgramInfo &program, int kind, int addCount, int &maxCount) const;

    // Every program at zoom 1 and the sign's size, every region filling the
    // program's inner area.
    void FitToDisplay();
    // A copy of everything, rich-text documents included (each copied to a
    // new name with its ".rvf" companion). It has no node and no handler.
    std::unique_ptr<TLedFactory> Clone() const;

    qsizetype GetDataSize() const;
    void SaveToWriter(ByteWriter &writer) const;
    QByteArray SaveToBytes() const;
    // Programs are made on the preview's program panel. A sign whose width or
    // height is not positive or larger than any card model allows raises the
    // project file's damage error, as does a program count the data cannot hold.
    // `programRead`, when given, is called after each program.
    void LoadFromReader(ByteReader &reader, const std::function<void()> &programRead = {});
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void AfterSave();

private:
    void loadProgram(ByteReader &reader);

    TMonitorInfo m_monitorInfo;
    TProgramList m_programs;
    TNotifyEvent m_onChange;
    bool m_previewing = false;
};

// The project: the displays in tree order; it owns them. Adding a display
// reports OnChange (sender: the list) and hands the handler to the display;
// removing one reports OnChange before the display is freed.
class TLedFactoryList : public ChangeReportingList<TLedFactory>
{
};
