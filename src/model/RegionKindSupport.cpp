#include "RegionKindSupport.h"

#include "AnsiCodec.h"
#include "ByteStream.h"
#include "LanguageHandler.h"
#include "LedText.h"
#include "uClockMaker.h"
#include "uCommonFunctions.h"
#include "uLogHandler.h"
#include "uSystemConfigHandler.h"

#include <QPainter>

#include <algorithm>

namespace RegionKind {

void WriteLengthText(ByteWriter &writer, const QString &text)
{
    const QByteArray encoded = AnsiCodec::encode(text);
    writer.i32(std::int32_t(encoded.size()));
    writer.bytes(encoded);
}

QString ReadLengthText(ByteReader &reader)
{
    const qsizetype length = reader.checkedCount(reader.i32());
    return AnsiCodec::decode(reader.bytes(length));
}

void WriteFontAndText(ByteWriter &writer, const TLedFontRecord &font, const QString &text)
{
    font.write(writer);
    WriteLengthText(writer, text);
}

void ReadFontAndText(ByteReader &reader, TLedFontRecord &font, QString &text)
{
    font = TLedFontRecord::read(reader);
    text = CutAtZero(ReadLengthText(reader));
}

qsizetype AnsiLength(const QString &text)
{
    return AnsiCodec::encode(text).size();
}

QString CutAtZero(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

TLedFontRecord DefaultFont()
{
    const TLanguageHandler &language = TLanguageHandler::Instance();
    TLedFontRecord font;
    font.Name = language.GetDefaultFontName().left(TLedFontRecord::NameUnits);
    font.Size = language.GetDefaultFontSize();
    font.Color = 255;
    return font;
}

TLedColorLists RedColorLists(int lines, int perLine)
{
    return TLedColorLists(lines, TLedColorList(perLine, TLedColor::Create(255)));
}

void SetLineColor(TLedColorLists &colors, int line, int item, std::int32_t color)
{
    if (line >= 0 && line < colors.size() && item >= 0 && item < colors[line].size())
        colors[line][item] = TLedColor::Create(color);
}

void FillUnlit(TLedBitmap &bitmap)
{
    if (!bitmap.isNull())
        bitmap.image().fill(UnlitArgb());
}

std::uint32_t UnlitArgb()
{
    return TLedColor::Create(GetLedOffColor()).Argb;
}

void DrawAtOrigin(TLedBitmap &bitmap, const TLedBitmap &page)
{
    if (bitmap.isNull() || page.isNull())
        return;
    QPainter painter(&bitmap.image());
    LedText::preparePainter(painter);
    painter.drawImage(0, 0, page.image());
}

void LogContentError(const TRegionInfo &region, const QString &message)
{
    TLogHandler::Log(QStringLiteral("Content of region \"%1\": %2").arg(region.GetName(), message));
}

QSize ContentSize(const TRegionInfo &region)
{
    if (IRegionCanvas *canvas = region.Canvas())
        return canvas->contentBitmap().size();
    return region.GetContentRect().GetSize();
}

void DrawValueText(TLedBitmap &bitmap, QString text, bool fixedTextShown, const TLedColorLists &colors,
                   bool twoLine, const TLedFontRecord &font)
{
    constexpr int ValueSpacing = 5;
    if (DrawFixedTextAlone(bitmap, text, fixedTextShown, font, twoLine, ValueSpacing))
        return;
    if (!fixedTextShown)
        text.prepend(QLatin1Char('\n'));
    DrawRegionText(bitmap, text, colors, twoLine, ValueSpacing, font);
}

bool DrawFixedTextAlone(TLedBitmap &bitmap, const QString &text, bool fixedTextShown, const TLedFontRecord &font,
                        bool stacked, int gap)
{
    if (!fixedTextShown || text.isEmpty() || text.contains(QLatin1Char('\n')) || bitmap.isNull())
        return false;
    const TLedBitmap image = ClockMaker::MakeTextBitmap(font, font.Color, text);
    const PartLayout layout(stacked, gap, bitmap.width());
    int width = 0;
    int height = 0;
    layout.AddExtent(image.size(), width, height, false);
    QPainter painter(&bitmap.image());
    int offset = 0;
    layout.Draw(image, offset, painter, (bitmap.width() - width) / 2, (bitmap.height() - height) / 2);
    return true;
}

TLedBitmap RenderFrame(TRegionInfo &region)
{
    const QSize size = ContentSize(region);
    if (region.FrameBitmap.size() != size)
        region.FrameBitmap = TLedBitmap(size.width(), size.height());
    region.DrawContent(region.FrameBitmap);
    return TLedBitmap(region.FrameBitmap.image().copy());
}

void GoToPage(TRegionInfo &region, int page)
{
    if (page == region.Page || page < 1 || page > region.PageCount)
        return;
    region.Page = page;
    region.Repaint();
}

// --- Region text -----------------------------------------------------------
// The text of the flash-text and temperature regions, drawn the same way for
// the preview canvas and for the card files.

namespace {

const QChar Tab(u'\t');

// The lines at LF, each cut before its first CR.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const qsizetype cr = line.indexOf(QLatin1Char('\r'));
        if (cr >= 0)
            line.truncate(cr);
    }
    return lines;
}

QString withoutTabs(QString line)
{
    return line.remove(Tab);
}

// Draws text in the font with a current colour, like a canvas whose font
// colour stays until it is changed: a colour missing from the lists keeps
// the one taken before.
class TextPen
{
public:
    TextPen(TLedBitmap &bitmap, const TLedFontRecord &font, const TLedColorLists &colors)
        : m_painter(&bitmap.image()),
          m_font(LedText::makeFont(font.Name, font.Size, font.Bold != 0, font.Italic != 0, font.Underline != 0)),
          m_metrics(LedText::metrics(m_font)), m_colors(colors)
    {
        LedText::preparePainter(m_painter);
        m_painter.setFont(m_font);
        setColor(TLedColor::Create(font.Color));
    }

    // Takes colour `item` of line `line` when the lists hold it.
    void take(qsizetype line, qsizetype item)
    {
        if (line < m_colors.size() && item < m_colors[line].size())
            setColor(m_colors[line][item]);
    }
    // `text` with its cell's top left corner at (x, top).
    void draw(int x, int top, const QString &text) { LedText::drawTextAt(m_painter, x, top, text); }
    int width(const QString &text) const { return LedText::textExtent(m_font, text).width(); }
    // The width and what an italic last character leans beyond it.
    int extent(const QString &text) const { return width(text) + GetItalicOverhang(text, m_font); }
    int height() const { return m_metrics.height(); }

private:
    void setColor(const TLedColor &color) { m_painter.setPen(QColor::fromRgba(color.Argb)); }

    QPainter m_painter;
    QFont m_font;
    QFontMetrics m_metrics;
    const TLedColorLists &m_colors;
};

// One line's TAB-separated pieces one after another from x, each in its own colour.
void drawPieces(TextPen &pen, qsizetype line, const QString &text, int x, int top, bool withOverhang)
{
    qsizetype item = 0;
    for (const QString &piece : text.split(Tab, Qt::SkipEmptyParts)) {
        pen.take(line, item++);
        pen.draw(x, top, piece);
        x += withOverhang ? pen.extent(piece) : pen.width(piece);
    }
}

// The lines one below the other, the block centred vertically; an empty
// line takes no room but keeps its colour list.
void drawStacked(TextPen &pen, const QStringList &lines, int spacing, QSize area)
{
    int total = 0;
    int shown = 0;
    for (const QString &line : lines) {
        if (!withoutTabs(line).isEmpty())
            total += (shown++ > 0 ? spacing : 0) + pen.height();
    }
    int top = (area.height() - total) / 2;
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const QString plain = withoutTabs(lines[j]);
        if (plain.isEmpty())
            continue;
        if (plain.size() == lines[j].size()) {
            pen.take(j, 0);
            pen.draw((area.width() - pen.width(plain)) / 2, top, plain);
        } else {
            drawPieces(pen, j, lines[j], (area.width() - pen.extent(plain)) / 2, top, false);
        }
        top += pen.height() + spacing;
    }
}

// The lines side by side, Spacing apart, the row centred; as when stacked,
// an empty line takes no room (the value of a temperature region
// without its fixed text stays centred, as on the card). A row and a line of
// pieces start where the card's layout starts them, half the room left
// rounded down, so that the preview shows the content where the sign does.
void drawSideBySide(TextPen &pen, const QStringList &lines, int spacing, QSize area)
{
    const qsizetype shown = std::count_if(lines.begin(), lines.end(),
                                          [](const QString &line) { return !withoutTabs(line).isEmpty(); });
    const int row = pen.extent(withoutTabs(lines.join(QString()))) + spacing * int(std::max<qsizetype>(shown - 1, 0));
    int x = (area.width() - row) / 2;
    const int top = (area.height() - pen.height()) / 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString plain = withoutTabs(lines[i]);
        if (plain.isEmpty())
            continue;
        if (plain.size() == lines[i].size()) {
            pen.take(i, 0);
            pen.draw(x, top, plain);
        } else {
            drawPieces(pen, i, lines[i], x, top, true);
        }
        x += pen.extent(plain) + spacing;
    }
}

} // namespace

void DrawRegionText(TLedBitmap &bitmap, const QString &text, const TLedColorLists &colors, bool multiLine,
                    int spacing, const TLedFontRecord &font)
{
    if (bitmap.isNull())
        return;
    TextPen pen(bitmap, font, colors);
    const QStringList lines = linesOf(text);
    const QSize area = bitmap.size();
    if (multiLine)
        drawStacked(pen, lines, spacing, area);
    else if (lines.size() > 1)
        drawSideBySide(pen, lines, spacing, area);
    else
        pen.draw((area.width() - pen.width(lines[0])) / 2, (area.height() - pen.height()) / 2, lines[0]);
}

} // namespace RegionKind
