/*
 * Keeps one sign's values in step with the colour filter and the settings store, and turns them
 * into a fixed-size record and back. The colour setters work in one order: report the write, stop
 * if nothing changed, store, update the shared filter, then call the sign's own handlers. Loading
 * and assigning go through SetColorMode and SetGreyLevel, so both can set off those handlers
 * halfway through. Saving and loading walk the same fields in the same order, with the parts the
 * sign owns nested in between.
 */
#include "uMonitorInfo.h"

#include "ByteStream.h"
#include "uCardModelInfo.h"
#include "uColorFilter.h"
#include "uSystemConfigHandler.h"

namespace {

// The first four repeat the starting values of the matching members in the header (32, 1, 20, 0),
// so a new sign and a reset one agree only while both places are changed together.
constexpr std::int32_t DefaultThreshold = 32;
constexpr std::int32_t DefaultDotFrequency = 1;
constexpr std::int32_t DefaultLineBlanking = 20;
constexpr std::int32_t DefaultInterlaceControl = 0;
constexpr std::int32_t DefaultDelay = 6;
constexpr std::int32_t DefaultFrameLength = 512;

} // namespace

TMonitorInfo::TMonitorInfo()
{
    GetColorFilter().SetThreshold(m_threshold);
}

void TMonitorInfo::SetName(const QString &value)
{
    m_name = value;
    m_name.remove(QChar(NameSeparator));
}

void TMonitorInfo::applyColorsToFilter() const
{
    // The filter counts colour modes from 1 and the sign from 0: full colour, 2 here, goes out as
    // 3.
    GetColorFilter().SetColorMode(m_colorMode + 1, m_greyLevel);
}

void TMonitorInfo::SetColorMode(std::uint8_t value)
{
    // Comes before the new value is stored, so a handler that reads the colour mode during this
    // call still gets the old one.
    Notify(m_onChange, this);
    if (value == m_colorMode)
        return;
    m_colorMode = value;
    // The filter is set before either handler runs, so a handler that redraws already works with
    // the new colours.
    applyColorsToFilter();
    if (OnColorModeChange)
        OnColorModeChange(value);
    colorsChanged();
}

void TMonitorInfo::SetGreyLevel(std::uint8_t value)
{
    Notify(m_onChange, this);
    if (value == m_greyLevel)
        return;
    m_greyLevel = value;
    applyColorsToFilter();
    colorsChanged();
}

void TMonitorInfo::SetThreshold(std::int32_t value)
{
    Notify(m_onChange, this);
    if (value == m_threshold)
        return;
    m_threshold = value;
    GetColorFilter().SetThreshold(value);
    colorsChanged();
}

void TMonitorInfo::colorsChanged() const
{
    if (OnColorsChange)
        OnColorsChange();
}

int TMonitorInfo::GreyLevelCount() const
{
    switch (m_greyLevel) {
    case 1: return 32;
    case 2: return 256;
    default: return 0;
    }
}

TColorFilterSettings TMonitorInfo::ColorFilterSettings() const
{
    return {m_colorMode + 1, m_greyLevel, m_threshold};
}

void TMonitorInfo::SetScanSetIndex(std::int32_t index)
{
    // Also lets a new sign stay at -1: asking for -1 again returns here instead of falling back to
    // set 0.
    if (index == m_scanSetIndex)
        return;
    const QList<TScanSetInfo> &scanSets = TSystemConfigHandler::Instance().ScanSets();
    // With four sets stored, 3 is kept, while 4 or -2 becomes 0.
    m_scanSetIndex = (index >= 0 && index < scanSets.size()) ? index : 0;
    // Index 0 is chosen even when the store has no sets; then there is nothing to copy and the
    // previous scan set stays.
    if (m_scanSetIndex < scanSets.size())
        m_scanSetInfo = scanSets.at(m_scanSetIndex);
}

void TMonitorInfo::SetScanSetInfo(const TScanSetInfo &scanSet)
{
    TSystemConfigHandler &store = TSystemConfigHandler::Instance();
    int index = store.IndexOfScanSet(scanSet);
    if (index < 0)
        index = store.AddScanSetWithUniqueName(scanSet);
    // The sign takes its copy from the store by index, so it carries the stored set's name rather
    // than that of the set passed in.
    SetScanSetIndex(index);
}

void TMonitorInfo::SetUseDefaultParams(bool value)
{
    m_useDefaultParams = value;
    if (value)
        ResetDefaultParams();
}

void TMonitorInfo::ResetDefaultParams()
{
    DotFrequency = DefaultDotFrequency;
    LineBlanking = DefaultLineBlanking;
    // Stored directly rather than through SetThreshold, which would report the write and change
    // the shared filter.
    m_threshold = DefaultThreshold;
    InterlaceControl = DefaultInterlaceControl;
    m_communicationParameter.SetDelay(DefaultDelay);
    m_communicationParameter.SetFrameLength(DefaultFrameLength);
}

void TMonitorInfo::SetOnChange(const TNotifyEvent &handler)
{
    m_onChange = handler;
    m_displayInfo.OnChange = handler;
    m_communicationParameter.SetOnChange(handler);
    m_controlCardInfo.OnChange = handler;
}

QString TMonitorInfo::GetColorModeName() const
{
    return TCardModelInfoHandler::Instance().GetColorModeName(m_colorMode);
}

TCardModelInfo TMonitorInfo::GetCardModelInfo() const
{
    // Looks the model up by the colours chosen for the sign; updateCapacityFromCardModel uses
    // those held in the card's own information instead.
    return TCardModelInfoHandler::Instance().FindCardModel(m_controlCardInfo.Model(), m_colorMode + 1, m_greyLevel);
}

ProtocolParameterInfo *TMonitorInfo::GetProtocolParameter()
{
    switch (m_communicationParameter.CommunicationType()) {
    case TProtocolType::SerialPort: return &m_communicationParameter.SerialPortParameter();
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp: return &m_communicationParameter.NetWorkParameter();
    case TProtocolType::Gprs: return &m_communicationParameter.GprsParameter();
    default: return nullptr;
    }
}

QByteArray TMonitorInfo::SaveToBytes() const
{
    // The sign's own part is 133 bytes: 80 for the name, eight integers (32), gamma (4), one byte,
    // three states (12) and the scan-set index (4), which comes only after the display settings. A
    // field added here needs OwnSize and the loading code changed too.
    ByteWriter writer(BinarySize);
    // Both names share the 80 bytes, separator included.
    const QString nameText = SecondName.isEmpty() ? m_name : m_name + QChar(NameSeparator) + SecondName;
    writer.fixedAnsi(nameText, NameSize);
    writer.i32(Width);
    writer.i32(Height);
    writer.i32(m_colorMode);
    writer.i32(m_greyLevel);
    writer.i32(m_threshold);
    writer.i32(DotFrequency);
    writer.i32(LineBlanking);
    writer.i32(InterlaceControl);
    writer.f32(Gamma);
    writer.u8(AdvancedPanelVisible);
    writer.i32(ClockState);
    writer.i32(BrightnessState);
    writer.i32(OnOffState);
    writer.bytes(m_displayInfo.SaveToBytes());
    writer.i32(m_scanSetIndex);
    writer.bytes(m_communicationParameter.SaveToBytes());
    writer.bytes(m_controlCardInfo.SaveToBytes());
    return writer.take();
}

void TMonitorInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TMonitorInfo::LoadFromReader(ByteReader &reader)
{
    // All or nothing: a short record must not leave half a sign behind.
    if (reader.remaining() < BinarySize)
        reader.fail();
    readOwnFields(reader);
    m_displayInfo.LoadFromReader(reader);
    SetScanSetIndex(reader.i32());
    m_communicationParameter.LoadFromReader(reader);
    m_controlCardInfo.LoadFromReader(reader);
    // Has to come last: the capacity is looked up from the card model and colours that the line
    // above has just read.
    updateCapacityFromCardModel();
}

void TMonitorInfo::readOwnFields(ByteReader &reader)
{
    const QString nameText = reader.fixedAnsi(NameSize);
    // SetName strips TABs, so the first one found marks the end of the name: "Hall", TAB, "A1"
    // gives "Hall" and "A1".
    const qsizetype separator = nameText.indexOf(QChar(NameSeparator));
    if (separator >= 0) {
        m_name = nameText.left(separator);
        SecondName = nameText.mid(separator + 1);
    } else {
        m_name = nameText;
    }
    Width = reader.i32();
    Height = reader.i32();
    // Handlers called from here see the new width and height, but the fields read further down
    // still hold their old values.
    SetColorMode(std::uint8_t(reader.i32()));
    SetGreyLevel(std::uint8_t(reader.i32()));
    m_threshold = reader.i32();
    DotFrequency = reader.i32();
    LineBlanking = reader.i32();
    InterlaceControl = reader.i32();
    Gamma = reader.f32();
    AdvancedPanelVisible = reader.u8();
    ClockState = std::uint8_t(reader.i32());
    BrightnessState = std::uint8_t(reader.i32());
    OnOffState = std::uint8_t(reader.i32());
}

void TMonitorInfo::updateCapacityFromCardModel()
{
    const TCardModelInfo model = TCardModelInfoHandler::Instance().FindCardModel(
        m_controlCardInfo.Model(), m_controlCardInfo.ColorCount(), m_controlCardInfo.GreyLevel());
    m_controlCardInfo.SetCapacity(model.capacityBytes());
}

void TMonitorInfo::Assign(const TMonitorInfo &source)
{
    m_name = source.m_name;
    Width = source.Width;
    Height = source.Height;
    // Each of these three setters calls OnColorsChange for its own change, so one assignment can
    // call it up to three times.
    SetColorMode(source.m_colorMode);
    SetGreyLevel(source.m_greyLevel);
    SetThreshold(source.m_threshold);
    DotFrequency = source.DotFrequency;
    LineBlanking = source.LineBlanking;
    InterlaceControl = source.InterlaceControl;
    Gamma = source.Gamma;
    AdvancedPanelVisible = source.AdvancedPanelVisible;
    ClockState = source.ClockState;
    BrightnessState = source.BrightnessState;
    OnOffState = source.OnOffState;
    m_displayInfo.Assign(source.m_displayInfo);
    SetScanSetIndex(source.m_scanSetIndex);
    m_communicationParameter.Assign(source.m_communicationParameter);
    m_controlCardInfo.Assign(source.m_controlCardInfo);
}

bool IsGammaValueValid(float value)
{
    // Both ends are allowed, and a NaN fails the comparisons and is refused.
    return value >= 1.0f && value <= 4.0f;
}
