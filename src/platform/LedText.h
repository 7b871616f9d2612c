#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// The one text layer of the system. An LED shows whole pixels that are either
// lit or not, so text is never antialiased, metrics are whole pixels, and every
// image is 96 dpi (the resolution the stored point sizes were chosen for).
namespace LedText {

inline constexpr int Dpi = 96;

// The family to use for a font name stored in a document or record. Documents
// name Windows fonts (宋体, SimSun, 黑体, Arial, …); those map to installed
// families with the same role. Unknown names are returned unchanged, and
// fontconfig falls back for them.
QString resolveFamily(const QString &storedName);
// The stored names that resolveFamily maps, in the table's order.
QStringList mappedStoredNames();
// The family that text stored under `storedName` is really drawn with: the
// mapped family, or what the font machinery substitutes when that one is
// not installed.
QString drawnFamily(const QString &storedName);

// While it lives, resolveFamily maps `storedName` to `family` instead of the
// table's family (tests point a name at a family that is not installed).
class ScopedFamilyMapping
{
public:
    ScopedFamilyMapping(const QString &storedName, const QString &family);
    ~ScopedFamilyMapping();
    ScopedFamilyMapping(const ScopedFamilyMapping &) = delete;
    ScopedFamilyMapping &operator=(const ScopedFamilyMapping &) = delete;

private:
    QString m_key;
    QString m_previous;
};

// Point size → pixel height at 96 dpi, rounded as Windows does (MulDiv).
int pointsToPixels(int points);

// A font set up for LED drawing: pixel size from the point size, no
// antialiasing, full hinting, no kerning.
QFont makeFont(const QString &storedName, int pointSize, bool bold = false, bool italic = false,
               bool underline = false, bool strikeOut = false);
// Applies the LED settings to a font that was made elsewhere (a rich-text run).
void prepareFont(QFont &font);

// Whether text in `family` is drawn without hinting: a family whose own
// hinting moves the edges of a thin stroke onto one another at one bit per
// pixel, so that a stroke of a small glyph lights no LED.
bool drawsUnhinted(const QString &family);

// A piece of a text and the font that draws it for the sign.
struct FontRun
{
    int start = 0;
    int length = 0;
    QFont font;
};
// `text` cut where the font that draws it must change: the characters a
// family that draws unhinted draws (`font`'s own family, or the family the
// font machinery falls back to for characters `font` lacks) get `font`
// without hinting, the rest `font` itself. Adjacent pieces of one font are
// one run; an empty text has none.
QList<FontRun> fontRuns(const QFont &font, const QString &text);

// Turns off every antialiasing and smoothing hint of a painter.
void preparePainter(QPainter &painter);

// An image of the system: 96 dpi, RGB32 (or ARGB32 when `alpha`), not filled.
QImage makeImage(int width, int height, bool alpha = false);
void setDpi(QImage &image);

// Metrics measured against a 96-dpi image, so every caller measures alike.
QFontMetrics metrics(const QFont &font);

// The family that the font machinery actually picked for `font`.
QString actualFamily(const QFont &font);

// How far a line of text may reach in pixels: the largest ascent, descent
// and leading, and the widest advance of any one character.
struct FontExtent
{
    qreal ascent = 0;
    qreal descent = 0;
    qreal leading = 0; // never below 0
    qreal advance = 0;

    // Each the larger of the two.
    void include(const FontExtent &other);
    FontExtent scaled(qreal factor) const;
};

// Text of some characters in one font, measured as the font machinery lays
// it out on a device of a given resolution.
struct TextMeasures
{
    // Of the font, and of every installed family that has a character the
    // font lacks (the font machinery takes it from one of them).
    FontExtent extent;
    // The advance of each character; of one the font lacks, the widest of
    // those families'.
    QHash<char32_t, qreal> advances;
};
// Measures text of `characters` in `font` (its size, hinting and style as
// they are) on a device of `dpi`. Of very many characters the font lacks,
// those beyond the first few thousand count as wide and tall as any
// installed family draws anything (installedExtent).
TextMeasures measureText(const QFont &font, int dpi, const QList<char32_t> &characters);
// What any installed family, in any style, reaches in a font of one pixel:
// a bound for any text.
const FontExtent &installedExtent();

// The extent of `text` as one line, as a GDI text extent: the sum of the
// characters' advances by the font's line height.
QSize textExtent(const QFont &font, const QString &text);
// Draws `text` in the painter's font (through fontRuns) as one line whose
// cell has its top-left corner at (x, top).
void drawTextAt(QPainter &painter, int x, int top, const QString &text);
// Draws `text` as one line centred in `area`; the space left over is halved
// rounding toward zero, as the platform's centred text does.
void drawTextCentred(QPainter &painter, const QRect &area, const QString &text);

} // namespace LedText
