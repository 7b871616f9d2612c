#pragma once

#include "uConnunicationParameter.h"
#include "uCardModelInfo.h"
#include "uControlCardInfo.h"
#include "uDataBase.h"
#include "uDataDefines.h"
#include "uDisplayInfo.h"
#include "uScanSetInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class ByteReader;
class ProtocolParameterInfo;
struct TColorFilterSettings;

// Everything known about one sign: its name, size, colours, the tuning values
// sent to the card, the settings still pending for the USB export, its scan
// set, the card's display settings, how the card is reached and what the card
// reported about itself. Each display owns one; dialogs edit a copy and assign
// it back.
//
// Making a sign sets the shared colour filter's threshold to the sign's, and
// the setters of colour mode, grey level and threshold also update the shared
// colour filter, which follows the sign changed last. The plain public fields
// are written directly, without a change report.
class TMonitorInfo : public DataBase
{
public:
    static constexpr qsizetype OwnSize = 133;
    static constexpr qsizetype NameSize = 80;
    static constexpr qsizetype BinarySize =
        OwnSize + TDisplayInfo::BinarySize + TCommunicationParameter::BinarySize + TControlCardInfo::BinarySize;
    // Joins Name and SecondName in the record.
    static constexpr char16_t NameSeparator = u'\t';

    using TColorModeEvent = std::function<void(std::uint8_t colorMode)>;

    TMonitorInfo();

    // The name shown in the project tree. A TAB is removed: the record uses
    // it to join the name and the second name.
    const QString &Name() const { return m_name; }
    void SetName(const QString &value);

    // The card's identifier after a model query, or a group card's name.
    QString SecondName;
    std::int32_t Width = 1024;
    std::int32_t Height = 128;
    // Card tuning values written to the scan-set file.
    std::int32_t DotFrequency = 1;
    std::int32_t LineBlanking = 20;
    std::int32_t InterlaceControl = 0;
    // Of the grey-level correction; see IsGammaValueValid.
    float Gamma = 3.0f;
    std::uint8_t AdvancedPanelVisible = 0;
    // Settings pending for the card: 0 nothing, 1 sent to the card, 2 still
    // to be written by the USB export.
    std::uint8_t ClockState = 0;
    std::uint8_t BrightnessState = 0;
    std::uint8_t OnOffState = 0;

    // 0 single colour, 1 double colour, 2 full colour.
    std::uint8_t ColorMode() const { return m_colorMode; }
    // 0 none, 1 = 32 levels, 2 = 256 levels.
    std::uint8_t GreyLevel() const { return m_greyLevel; }
    std::int32_t Threshold() const { return m_threshold; }
    // Reports the write first, changed or not; a change also sets the colour
    // filter's mode and then calls OnColorModeChange.
    void SetColorMode(std::uint8_t value);
    // Reports the write; a change also sets the colour filter's mode.
    void SetGreyLevel(std::uint8_t value);
    // Reports the write; a change is also copied into the colour filter.
    void SetThreshold(std::int32_t value);
    // The grey levels of GreyLevel: 32, 256, or 0 for none.
    int GreyLevelCount() const;
    // What the colour filter of this sign is set to: the colour mode + 1,
    // the grey level and the threshold, as every card build of it takes them.
    TColorFilterSettings ColorFilterSettings() const;

    // Index into the settings store's scan sets, -1 for a new sign.
    std::int32_t ScanSetIndex() const { return m_scanSetIndex; }
    // A copy of that scan set.
    const TScanSetInfo &ScanSetInfo() const { return m_scanSetInfo; }
    // An index outside the store's list selects set 0.
    void SetScanSetIndex(std::int32_t index);
    // Selects the stored set that scans alike, storing `scanSet` under a new
    // name when there is none (a scan set read back from a card).
    void SetScanSetInfo(const TScanSetInfo &scanSet);

    bool UseDefaultParams() const { return m_useDefaultParams; }
    // Setting it resets the tuning values (ResetDefaultParams).
    void SetUseDefaultParams(bool value);
    // Tuning values and frame timing back to their defaults; the colour filter
    // is left alone.
    void ResetDefaultParams();

    TDisplayInfo &DisplayInfo() { return m_displayInfo; }
    const TDisplayInfo &DisplayInfo() const { return m_displayInfo; }
    TCommunicationParameter &CommunicationParameter() { return m_communicationParameter; }
    const TCommunicationParameter &CommunicationParameter() const { return m_communicationParameter; }
    TControlCardInfo &ControlCardInfo() { return m_controlCardInfo; }
    const TControlCardInfo &ControlCardInfo() const { return m_controlCardInfo; }

    const TNotifyEvent &OnChange() const { return m_onChange; }
    // The handler of the sign and of everything it owns.
    void SetOnChange(const TNotifyEvent &handler);
    // Set by the owning display.
    TColorModeEvent OnColorModeChange;
    // After the colour mode, the grey level or the threshold changed (and
    // after OnColorModeChange): what the sign shows of its pictures changed.
    std::function<void()> OnColorsChange;

    TLedRect GetScreenRect() const { return TLedRect{0, 0, Width, Height}; }
    // The colour-mode name of ColorMode in the card-model table's list.
    QString GetColorModeName() const;
    // The card-model record of the card's model for this sign's colours.
    TCardModelInfo GetCardModelInfo() const;
    // The parameters of the active connection kind; null for an unknown kind.
    ProtocolParameterInfo *GetProtocolParameter();

    qsizetype GetBinarySize() const { return BinarySize; }
    QByteArray SaveToBytes() const;
    // The record at `offset`; `size` is the end of `data`. A record that does
    // not fit raises the project file's error before anything changes.
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void LoadFromReader(ByteReader &reader);
    // Copies what a dialog edits; SecondName and UseDefaultParams stay.
    void Assign(const TMonitorInfo &source);

private:
    void applyColorsToFilter() const;
    void colorsChanged() const;
    void readOwnFields(ByteReader &reader);
    void updateCapacityFromCardModel();

    QString m_name;
    std::uint8_t m_colorMode = 0;
    std::uint8_t m_greyLevel = 0;
    std::int32_t m_threshold = 32;
    TDisplayInfo m_displayInfo;
    std::int32_t m_scanSetIndex = -1;
    TScanSetInfo m_scanSetInfo;
    TCommunicationParameter m_communicationParameter;
    TControlCardInfo m_controlCardInfo;
    bool m_useDefaultParams = false;
    TNotifyEvent m_onChange;
};

// The gamma values the sign-parameter dialog accepts: 1 to 4.
bool IsGammaValueValid(float value);
