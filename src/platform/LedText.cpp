#include "LedText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QReadWriteLock>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

struct FamilyMapping
{
    const char16_t *stored;
    const char *installed;
};

// Windows font names of stored documents → Debian families of the same kind.
// Song/Ming style faces go to AR PL UMing, Hei (sans) faces to WenQuanYi Zen
// Hei, the Latin faces to their metric-compatible Liberation families.
const FamilyMapping Mappings[] = {
    {u"宋体", "AR PL UMing CN"},
    {u"SimSun", "AR PL UMing CN"},
    {u"新宋体", "AR PL UMing CN"},
    {u"NSimSun", "AR PL UMing CN"},
    {u"黑体", "WenQuanYi Zen Hei"},
    {u"SimHei", "WenQuanYi Zen Hei"},
    {u"微软雅黑", "WenQuanYi Zen Hei"},
    {u"Microsoft YaHei", "WenQuanYi Zen Hei"},
    {u"Arial", "Liberation Sans"},
    {u"Times New Roman", "Liberation Serif"},
    {u"Courier New", "Liberation Mono"},
};

// Families whose own hinting collapses thin strokes when a glyph is drawn at
// one bit per pixel (their font configuration turns hinting off for them):
// at 9 to 11 points the single stroke of "一" lights nothing.
const char *const UnhintedFamilies[] = {
    "WenQuanYi Zen Hei",
    "WenQuanYi Zen Hei Mono",
    "WenQuanYi Zen Hei Sharp",
};

QFont unhinted(QFont font)
{
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Characters that draw no glyph of a font of their own.
bool drawsNoGlyph(char32_t character)
{
    return QChar::isSpace(character) || QChar::category(character) == QChar::Other_Control
           || character == QChar::ObjectReplacementCharacter;
}

// Mappings that replace the table's (ScopedFamilyMapping), by case-folded
// stored name. Text is laid out on worker threads too, hence the lock; the
// flag spares it while nothing is replaced.
QReadWriteLock replacementsLock;
QHash<QString, QString> replacements;
std::atomic<bool> mappingReplaced{false};

QImage &measuringImage()
{
    thread_local QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        LedText::setDpi(i);
        return i;
    }();
    return image;
}

// What the font machinery answers of a font: the family it picked, and which
// characters that family lacks. Every question takes the machinery's one
// process-wide lock, on which the threads that build several regions at once
// would queue for every run of text. The answers do not change while the
// program runs (it adds no fonts), so they are kept, for every thread; a
// bound keeps a document of very many fonts and characters from growing
// them without end: past it, they start over.
class FontAnswers
{
public:
    static FontAnswers &instance()
    {
        static FontAnswers answers;
        return answers;
    }

    QString family(const QFont &font)
    {
        const QString key = keyOf(font);
        {
            const std::shared_lock reading(m_lock);
            if (const auto found = m_fonts.constFind(key); found != m_fonts.cend() && !found->family.isNull())
                return found->family;
        }
        const QString family = QFontInfo(font).family();
        const std::unique_lock writing(m_lock);
        startOverIfFull(0);
        m_fonts[key].family = family;
        return family;
    }

    // Whether `font` lacks each of `characters`, in their order.
    std::vector<bool> lacking(const QFont &font, const QList<char32_t> &characters)
    {
        const QString key = keyOf(font);
        std::vector<bool> lacks(std::size_t(characters.size()));
        QList<qsizetype> unknown;
        {
            const std::shared_lock reading(m_lock);
            const auto found = m_fonts.constFind(key);
            for (qsizetype i = 0; i < characters.size(); ++i) {
                const auto answer = found == m_fonts.cend() ? QHash<char32_t, bool>::const_iterator()
                                                            : found->lacks.constFind(characters.at(i));
                if (found != m_fonts.cend() && answer != found->lacks.cend())
                    lacks[std::size_t(i)] = *answer;
                else
                    unknown.append(i);
            }
        }
        if (unknown.isEmpty())
            return lacks;
        const QRawFont raw = QRawFont::fromFont(font);
        for (const qsizetype i : unknown)
            lacks[std::size_t(i)] = !raw.supportsCharacter(characters.at(i));
        const std::unique_lock writing(m_lock);
        startOverIfFull(unknown.size());
        QHash<char32_t, bool> &kept = m_fonts[key].lacks;
        for (const qsizetype i : unknown) {
            if (!kept.contains(characters.at(i)))
                ++m_characters;
            kept.insert(characters.at(i), lacks[std::size_t(i)]);
        }
        return lacks;
    }

private:
    struct Answers
    {
        QString family;
        QHash<char32_t, bool> lacks;
    };

    // QFont::key names only the first family; the machinery may take a later one.
    static QString keyOf(const QFont &font) { return font.key() + u'|' + font.families().join(u','); }

    void startOverIfFull(qsizetype adding)
    {
        if (m_fonts.size() < MaxKeptFonts && m_characters + adding <= MaxKeptCharacters)
            return;
        m_fonts.clear();
        m_characters = 0;
    }

    static constexpr qsizetype MaxKeptFonts = 4096;
    static constexpr qsizetype MaxKeptCharacters = 1 << 20;
    // A standard lock: the race detector sees it, not Qt's.
    std::shared_mutex m_lock;
    QHash<QString, Answers> m_fonts;
    qsizetype m_characters = 0;
};

} // namespace

namespace LedText {

QString resolveFamily(const QString &storedName)
{
    const QString trimmed = storedName.trimmed();
    if (mappingReplaced.load(std::memory_order_acquire)) {
        const QReadLocker lock(&replacementsLock);
        if (const auto found = replacements.constFind(trimmed.toCaseFolded()); found != replacements.cend())
            return found.value();
    }
    for (const FamilyMapping &m : Mappings) {
        if (trimmed.compare(QString::fromUtf16(m.stored), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.installed);
    }
    return trimmed;
}

QStringList mappedStoredNames()
{
    QStringList names;
    for (const FamilyMapping &m : Mappings)
        names.append(QString::fromUtf16(m.stored));
    return names;
}

QString drawnFamily(const QString &storedName)
{
    return actualFamily(QFont(resolveFamily(storedName)));
}

ScopedFamilyMapping::ScopedFamilyMapping(const QString &storedName, const QString &family)
    : m_key(storedName.trimmed().toCaseFolded())
{
    const QWriteLocker lock(&replacementsLock);
    m_previous = replacements.value(m_key);
    replacements.insert(m_key, family);
    mappingReplaced.store(true, std::memory_order_release);
}

ScopedFamilyMapping::~ScopedFamilyMapping()
{
    const QWriteLocker lock(&replacementsLock);
    if (m_previous.isEmpty())
        replacements.remove(m_key);
    else
        replacements.insert(m_key, m_previous);
    mappingReplaced.store(!replacements.isEmpty(), std::memory_order_release);
}

int pointsToPixels(int points)
{
    // MulDiv(points, 96, 72): the exact quotient rounded half away from zero.
    const double exact = double(points) * Dpi / 72.0;
    return int(exact < 0 ? -std::floor(-exact + 0.5) : std::floor(exact + 0.5));
}

void prepareFont(QFont &font)
{
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
}

QFont makeFont(const QString &storedName, int pointSize, bool bold, bool italic, bool underline, bool strikeOut)
{
    QFont font(resolveFamily(storedName));
    font.setPixelSize(std::max(1, pointsToPixels(pointSize)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    prepareFont(font);
    return font;
}

bool drawsUnhinted(const QString &family)
{
    for (const char *name : UnhintedFamilies) {
        if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<FontRun> fontRuns(const QFont &font, const QString &text)
{
    QList<FontRun> runs;
    if (text.isEmpty())
        return runs;
    if (drawsUnhinted(actualFamily(font))) {
        runs.append({0, int(text.size()), unhinted(font)});
        return runs;
    }
    // Characters the font lacks come from a fallback family, which may be one
    // that draws unhinted; each stretch of them is asked which family it got.
    QList<char32_t> characters;
    QList<int> positions;
    for (int i = 0; i < text.size();) {
        const char32_t character = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                       ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                       : text.at(i).unicode();
        characters.append(character);
        positions.append(i);
        i += character > 0xFFFF ? 2 : 1;
    }
    const std::vector<bool> lacks = FontAnswers::instance().lacking(font, characters);
    // A stretch's first characters tell which family it falls back to.
    constexpr int FallbackSample = 64;
    const auto fallbackDrawsUnhinted = [&](int start, int length) {
        QTextLayout layout(text.mid(start, std::min(length, FallbackSample)), font, &measuringImage());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> glyphs = layout.glyphRuns();
        return std::any_of(glyphs.begin(), glyphs.end(), [](const QGlyphRun &run) {
            // A character no family has is drawn as a box by a font of no
            // size, which is not a family to ask about.
            return run.rawFont().pixelSize() > 0 && drawsUnhinted(run.rawFont().familyName());
        });
    };
    const auto append = [&](int start, int length, bool fallback) {
        const QFont runFont = fallback && fallbackDrawsUnhinted(start, length) ? unhinted(font) : font;
        if (!runs.isEmpty() && runs.last().font.hintingPreference() == runFont.hintingPreference())
            runs.last().length += length;
        else
            runs.append({start, length, runFont});
    };
    int start = 0;
    bool fallback = false;
    for (qsizetype c = 0; c < characters.size(); ++c) {
        const char32_t character = characters.at(c);
        const int i = positions.at(c);
        const bool lacking = !drawsNoGlyph(character) && lacks[std::size_t(c)];
        // What draws no glyph stays with the stretch it stands in.
        if (!drawsNoGlyph(character) && lacking != fallback && i > start) {
            append(start, i - start, fallback);
            start = i;
        }
        if (!drawsNoGlyph(character))
            fallback = lacking;
    }
    append(start, int(text.size()) - start, fallback);
    return runs;
}

void preparePainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
}

void setDpi(QImage &image)
{
    // 96 dpi = 3779.5 dots per metre; Qt computes the logical dpi by rounding.
    const int dotsPerMeter = int(std::lround(Dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

QImage makeImage(int width, int height, bool alpha)
{
    QImage image(std::max(0, width), std::max(0, height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    setDpi(image);
    return image;
}

QFontMetrics metrics(const QFont &font)
{
    return QFontMetrics(font, &measuringImage());
}

QString actualFamily(const QFont &font)
{
    return FontAnswers::instance().family(font);
}

void FontExtent::include(const FontExtent &other)
{
    ascent = std::max(ascent, other.ascent);
    descent = std::max(descent, other.descent);
    leading = std::max(leading, other.leading);
    advance = std::max(advance, other.advance);
}

FontExtent FontExtent::scaled(qreal factor) const
{
    return {ascent * factor, descent * factor, leading * factor, advance * factor};
}

namespace {

// Lacking characters looked for in the installed families one by one; the
// common Chinese characters fit.
constexpr qsizetype MaxFallbackCharacters = 4096;
// installedExtent measures at this size and scales.
constexpr int ExtentPixelSize = 256;
// The leading of the box drawn for a character no family has, of its size.
constexpr qreal BoxLeading = 0.25;

FontExtent extentOf(const QRawFont &raw)
{
    if (!raw.isValid())
        return {};
    return {raw.ascent(), raw.descent(), std::max(0.0, raw.leading()), raw.maxCharWidth()};
}

QImage deviceAt(int dpi)
{
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// `font` on `device`, as the layout of a document on that device takes it.
QRawFont rawFontOn(const QFont &font, QPaintDevice &device)
{
    return QRawFont::fromFont(QFont(font, &device));
}

qreal advanceOf(const QRawFont &raw, char32_t character)
{
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&character, 1));
    qreal advance = 0;
    for (const QPointF &step : raw.advancesForGlyphIndexes(glyphs))
        advance += std::max(0.0, step.x());
    return advance;
}

// Every installed family in every style, in the size, hinting and style
// strategy of `like`.
std::vector<QRawFont> installedLike(const QFont &like, QPaintDevice &device)
{
    std::vector<QRawFont> fonts;
    for (const QString &family : QFontDatabase::families()) {
        for (const QString &style : QFontDatabase::styles(family)) {
            QFont font = QFontDatabase::font(family, style, 12);
            if (like.pixelSize() > 0)
                font.setPixelSize(like.pixelSize());
            else
                font.setPointSizeF(like.pointSizeF());
            font.setHintingPreference(like.hintingPreference());
            font.setStyleStrategy(like.styleStrategy());
            fonts.push_back(rawFontOn(font, device));
        }
    }
    return fonts;
}

} // namespace

namespace {

// What one character measures in one font on one device: its advance, and
// for a character the font lacks, the extent of the families that draw it
// (or of the box drawn when none does).
struct CharacterMeasure
{
    qreal advance = 0;
    FontExtent fallbackExtent;
    bool lacking = false;
    // Counted as wide and tall as anything installed, not looked for: kept
    // for this text only.
    bool approximate = false;
};

struct FontMeasures
{
    FontExtent extent;
    QHash<char32_t, CharacterMeasure> characters;
};

// Measuring a character the font lacks loads every installed family, a few
// hundred font engines under the font machinery's one process-wide lock:
// every build of a text would pay it again and the builds of several regions
// would queue on that lock. The installed families do not change while the
// program runs, so what a character measures in a font is kept, for every
// thread. A bound keeps a document of very many fonts and characters from
// growing it without end: past it, the cache starts over.
class MeasureCache
{
public:
    static MeasureCache &instance()
    {
        static MeasureCache cache;
        return cache;
    }

    // The measures kept for `key`, of those of `characters` already measured.
    FontMeasures find(const QString &key, const QList<char32_t> &characters, QList<char32_t> &unknown)
    {
        const std::shared_lock reading(m_lock);
        FontMeasures found;
        const auto font = m_fonts.constFind(key);
        if (font == m_fonts.cend()) {
            unknown = characters;
            return found;
        }
        found.extent = font->extent;
        for (const char32_t character : characters) {
            const auto measure = font->characters.constFind(character);
            if (measure == font->characters.cend())
                unknown.append(character);
            else
                found.characters.insert(character, *measure);
        }
        return found;
    }

    void keep(const QString &key, const FontMeasures &measured)
    {
        const std::unique_lock writing(m_lock);
        if (m_characters + measured.characters.size() > MaxKeptCharacters) {
            m_fonts.clear();
            m_characters = 0;
        }
        FontMeasures &font = m_fonts[key];
        font.extent = measured.extent;
        for (auto it = measured.characters.cbegin(); it != measured.characters.cend(); ++it) {
            if (it->approximate)
                continue;
            if (!font.characters.contains(it.key()))
                ++m_characters;
            font.characters.insert(it.key(), it.value());
        }
    }

private:
    static constexpr qsizetype MaxKeptCharacters = 1 << 20;
    // A standard lock, which the race detector sees; lookups, nearly all
    // of its use, share it.
    std::shared_mutex m_lock;
    QHash<QString, FontMeasures> m_fonts;
    qsizetype m_characters = 0;
};

QString measureKey(const QFont &font, int dpi)
{
    // QFont::key leaves out the hinting, which changes the advances.
    return font.key() + u'|' + QString::number(int(font.hintingPreference())) + u'|' + QString::number(dpi);
}

// Of very many characters the font lacks, those beyond the first few
// thousand count as wide and tall as anything installed.
void approximate(FontMeasures &measured, const QRawFont &primary, const QFont &font, QPaintDevice &device,
                 const QList<char32_t> &lacking)
{
    const qreal pixels = primary.isValid() ? primary.pixelSize() : QFontInfo(QFont(font, &device)).pixelSize();
    const FontExtent any = installedExtent().scaled(pixels);
    for (const char32_t character : lacking) {
        CharacterMeasure &measure = measured.characters[character];
        measure.advance = std::max(measure.advance, any.advance);
        measure.fallbackExtent = any;
        measure.approximate = true;
    }
}

// Measures `characters` in `font` on `device`, each one on its own, so that
// what is measured once serves every later text.
FontMeasures measureAnew(const QFont &font, QPaintDevice &device, const QList<char32_t> &characters)
{
    const QRawFont primary = rawFontOn(font, device);
    FontMeasures measured;
    measured.extent = extentOf(primary);
    QList<char32_t> lacking;
    for (const char32_t character : characters) {
        CharacterMeasure &measure = measured.characters[character];
        measure.advance = advanceOf(primary, character);
        measure.lacking = !drawsNoGlyph(character) && !(primary.isValid() && primary.supportsCharacter(character));
        if (measure.lacking)
            lacking.append(character);
    }
    if (lacking.size() > MaxFallbackCharacters) {
        approximate(measured, primary, font, device, lacking.mid(MaxFallbackCharacters));
        lacking.resize(MaxFallbackCharacters);
    }
    if (lacking.isEmpty())
        return measured;
    QSet<char32_t> drawn;
    for (const QRawFont &candidate : installedLike(QFont(font, &device), device)) {
        const FontExtent candidateExtent = extentOf(candidate);
        for (const char32_t character : lacking) {
            if (!candidate.supportsCharacter(character))
                continue;
            drawn.insert(character);
            CharacterMeasure &measure = measured.characters[character];
            measure.advance = std::max(measure.advance, advanceOf(candidate, character));
            measure.fallbackExtent.include(candidateExtent);
        }
    }
    if (drawn.size() < lacking.size()) {
        // What no family has is a box as high and wide as the font's size.
        const qreal pixels = QFontInfo(QFont(font, &device)).pixelSize();
        for (const char32_t character : lacking) {
            if (drawn.contains(character))
                continue;
            CharacterMeasure &measure = measured.characters[character];
            measure.fallbackExtent.include({pixels, 0, pixels * BoxLeading, pixels});
            measure.advance = std::max(measure.advance, pixels);
        }
    }
    return measured;
}

} // namespace

TextMeasures measureText(const QFont &font, int dpi, const QList<char32_t> &characters)
{
    QImage device = deviceAt(dpi);
    const QString key = measureKey(font, dpi);
    QList<char32_t> unknown;
    FontMeasures known = MeasureCache::instance().find(key, characters, unknown);
    if (!unknown.isEmpty()) {
        const FontMeasures measured = measureAnew(font, device, unknown);
        MeasureCache::instance().keep(key, measured);
        known.extent = measured.extent;
        known.characters.insert(measured.characters);
    }
    TextMeasures measures;
    measures.extent = known.extent;
    for (auto it = known.characters.cbegin(); it != known.characters.cend(); ++it) {
        measures.advances.insert(it.key(), it->advance);
        if (it->lacking)
            measures.extent.include(it->fallbackExtent);
    }
    return measures;
}

const FontExtent &installedExtent()
{
    static const FontExtent extent = [] {
        QFont like;
        like.setPixelSize(ExtentPixelSize);
        QImage device = deviceAt(Dpi);
        FontExtent all;
        for (const QRawFont &font : installedLike(like, device))
            all.include(extentOf(font));
        return all.scaled(1.0 / ExtentPixelSize);
    }();
    return extent;
}

QSize textExtent(const QFont &font, const QString &text)
{
    int width = 0;
    for (const FontRun &run : fontRuns(font, text))
        width += metrics(run.font).horizontalAdvance(text.mid(run.start, run.length));
    return {width, metrics(font).height()};
}

void drawTextAt(QPainter &painter, int x, int top, const QString &text)
{
    const QFont font = painter.font();
    const int baseline = top + metrics(font).ascent();
    for (const FontRun &run : fontRuns(font, text)) {
        const QString piece = text.mid(run.start, run.length);
        painter.setFont(run.font);
        painter.drawText(x, baseline, piece);
        x += metrics(run.font).horizontalAdvance(piece);
    }
    painter.setFont(font);
}

void drawTextCentred(QPainter &painter, const QRect &area, const QString &text)
{
    const QSize extent = textExtent(painter.font(), text);
    drawTextAt(painter, area.x() + (area.width() - extent.width()) / 2, area.y() + (area.height() - extent.height()) / 2,
               text);
}

} // namespace LedText
