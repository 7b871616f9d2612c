/*
 * Shows a sample temperature in the editor and keeps the region's settings in the project record.
 * The setters go through RegionKind helpers that lead to Repaint, which takes the text from
 * GetDisplayText and draws it with the line colours that the same call puts into Colors.
 * GetDataSize, SaveToWriter and LoadFromReader describe one byte layout, on which Clone relies
 * too, so a new field has to go into the three of them together.
 */
#include "uTempretureRegionInfo.h"

#include "ByteStream.h"

namespace {

constexpr double CelsiusSample = 20;
constexpr double FahrenheitSample = 68;

} // namespace

TTempretureRegionInfo::TTempretureRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node,
                                             int width, int height)
    : TRegionInfo(owner, templ, node, width, height),
      Colors(RegionKind::RedColorLists(2, 2)),
      m_font(RegionKind::DefaultFont())
{
    Kind = rtTempreture;
    // Repaint returns at once while this flag is false, so it has to be set before the call below.
    m_loaded = true;
    Repaint();
}

void TTempretureRegionInfo::SetFont(const TLedFontRecord &font)
{
    RegionKind::ReplaceField(*this, m_font, font);
}

void TTempretureRegionInfo::SetText(const QString &text)
{
    RegionKind::ChangeField(*this, m_text, text);
}

void TTempretureRegionInfo::SetEnabledText(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_enabledText, value);
}

void TTempretureRegionInfo::SetDelt(float value)
{
    RegionKind::ChangeField(*this, m_delt, value);
}

void TTempretureRegionInfo::SetMode(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_mode, value);
}

void TTempretureRegionInfo::SetNumberColor(std::int32_t value)
{
    RegionKind::ChangeField(*this, m_numberColor, value);
}

void TTempretureRegionInfo::SetUnitColor(std::int32_t value)
{
    RegionKind::ChangeField(*this, m_unitColor, value);
}

void TTempretureRegionInfo::SetTwoLine(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_twoLine, value);
}

QString TTempretureRegionInfo::GetUnitText() const
{
    switch (m_mode) {
    case 0:
        return QStringLiteral("℃");
    case 1:
        return QStringLiteral("℉");
    default:
        // Shown on the sign: the same whatever the window's language.
        return QStringLiteral("度");
    }
}

QString TTempretureRegionInfo::GetDisplayText(QStringList *parts)
{
    if (!m_loaded)
        return {};
    // Every mode but 0 takes the Fahrenheit sample, also one whose unit is "度". A correction of
    // 1.5 gives 21.5 in mode 0 and 69.5 in mode 1.
    const double sample = double(m_delt) + (m_mode == 0 ? CelsiusSample : FahrenheitSample);
    const QString value = QString::number(sample, 'f', 1);
    const QString unit = GetUnitText();
    if (parts)
        *parts = QStringList{value, unit};
    if (m_enabledText == 1)
        RegionKind::SetLineColor(Colors, 0, 0, m_font.Color);
    RegionKind::SetLineColor(Colors, 1, 0, m_numberColor);
    RegionKind::SetLineColor(Colors, 1, 1, m_unitColor);
    const QString unitPart = value + QLatin1Char('\t') + unit;
    return m_enabledText == 1 ? m_text + QLatin1Char('\n') + unitPart : unitPart;
}

void TTempretureRegionInfo::Repaint()
{
    IRegionCanvas *canvas = Canvas();
    if (!m_loaded || !canvas)
        return;
    TLedBitmap &content = canvas->contentBitmap();
    RegionKind::FillUnlit(content);
    RegionKind::DrawValueText(content, GetDisplayText(), m_enabledText != 0, Colors, m_twoLine != 0, m_font);
    ShowContent();
}

void TTempretureRegionInfo::UpdateContent(const IRichTextEditor *)
{
    Repaint();
}

std::unique_ptr<TRegionInfo> TTempretureRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TTempretureRegionInfo::GetDataSize() const
{
    // The six fields after the text take 1 + 4 + 4 + 4 + 4 + 1 = 18 bytes of OwnPartSize; the rest
    // is what WriteFontAndText adds besides the text itself.
    return TRegionInfo::GetDataSize() + OwnPartSize + RegionKind::AnsiLength(m_text);
}

void TTempretureRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    TRegionInfo::SaveToWriter(writer);
    RegionKind::WriteFontAndText(writer, m_font, m_text);
    writer.u8(m_enabledText);
    writer.i32(m_mode);
    writer.f32(m_delt);
    writer.i32(m_numberColor);
    writer.i32(m_unitColor);
    writer.u8(m_twoLine);
}

void TTempretureRegionInfo::LoadFromReader(ByteReader &reader)
{
    TRegionInfo::LoadFromReader(reader);
    RegionKind::ReadFontAndText(reader, m_font, m_text);
    m_enabledText = reader.u8();
    // The record holds four bytes and the field one, so just the low byte counts: a stored 257 is
    // read as mode 1.
    m_mode = std::uint8_t(reader.i32() & 0xFF);
    m_delt = reader.f32();
    m_numberColor = reader.i32();
    m_unitColor = reader.i32();
    m_twoLine = reader.u8();
}
