#pragma once

#include "RegionKindSupport.h"
#include "uRegionInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The temperature that the controller card measures, with an optional fixed
// text above or before it. The editor cannot measure anything, so the canvas
// shows a sample value: 20 °C or 68 °F plus the correction.
//
// Each setter stores its value and, when it changed, reports OnChange and
// repaints. Reading a record sets the fields directly, without events.
class TTempretureRegionInfo : public TRegionInfo
{
public:
    // The size of the kind's own record part without its text.
    static constexpr qsizetype OwnPartSize = 193;

    TTempretureRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);

    // Line 0: the fixed text; line 1: the value and the unit (two lists of
    // two colours).
    TLedColorLists Colors;

    const TLedFontRecord &Font() const { return m_font; }
    const QString &Text() const { return m_text; }
    std::uint8_t EnabledText() const { return m_enabledText; }
    // 0 Celsius, 1 Fahrenheit.
    std::uint8_t Mode() const { return m_mode; }
    // Added to the measured value.
    float Delt() const { return m_delt; }
    std::int32_t NumberColor() const { return m_numberColor; }
    std::int32_t UnitColor() const { return m_unitColor; }
    // 1: the fixed text on a line of its own.
    std::uint8_t TwoLine() const { return m_twoLine; }

    // Stores the font without comparing.
    void SetFont(const TLedFontRecord &font);
    void SetText(const QString &text);
    void SetEnabledText(std::uint8_t value);
    void SetDelt(float value);
    void SetMode(std::uint8_t value);
    void SetNumberColor(std::int32_t value);
    void SetUnitColor(std::int32_t value);
    void SetTwoLine(std::uint8_t value);

    // "℃" for mode 0, "℉" for mode 1, "度" for any other.
    QString GetUnitText() const;
    // The sample value with one decimal and "." as the decimal separator,
    // whatever the locale (the card's digit glyphs hold only "."). Then
    // "\t" and the unit, below the fixed text when it is shown. With `parts`,
    // it becomes the value and the unit. Sets the colours in Colors. Empty
    // until the region is constructed.
    QString GetDisplayText(QStringList *parts = nullptr);

    void Repaint() override;
    void UpdateContent(const IRichTextEditor *editor) override;
    std::unique_ptr<TRegionInfo> Clone() const override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    bool m_loaded = false;
    TLedFontRecord m_font;
    QString m_text;
    std::uint8_t m_enabledText = 0;
    std::uint8_t m_mode = 0;
    float m_delt = 0;
    std::int32_t m_numberColor = 255;
    std::int32_t m_unitColor = 255;
    std::uint8_t m_twoLine = 0;
};
