#include "LedText.h"

#include <QFontInfo>
#include <QHash>
#include <QPainter>
#include <QReadWriteLock>

#include <atomic>
#include <cmath>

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
    return QFontInfo(font).family();
}

QSize textExtent(const QFont &font, const QString &text)
{
    const QFontMetrics m = metrics(font);
    return {m.horizontalAdvance(text), m.height()};
}

void drawTextAt(QPainter &painter, int x, int top, const QString &text)
{
    painter.drawText(x, top + metrics(painter.font()).ascent(), text);
}

void drawTextCentred(QPainter &painter, const QRect &area, const QString &text)
{
    const QSize extent = textExtent(painter.font(), text);
    drawTextAt(painter, area.x() + (area.width() - extent.width()) / 2, area.y() + (area.height() - extent.height()) / 2,
               text);
}

} // namespace LedText
