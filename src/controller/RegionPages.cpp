/*
 * Turns a packed container of card files back into pictures of what the sign shows at a given
 * moment. read() splits the container into named members, walks the program list and has
 * readProgram() paint one sign picture per program. readRegion() picks the reader for a region's
 * content type, which takes the body's fields strictly in the order they are stored. Offsets found
 * there are followed with a second reader, so the first one keeps its place in the body.
 */
#include "RegionPages.h"

#include "ACFBinaryFile.h"
#include "ByteStream.h"
#include "QvError.h"

#include <QMap>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

constexpr int HeaderSize = 10;
constexpr int FixedNameSize = 16;
// A program's entry ends with its two names: 20 bytes and two names of 16 bytes make 52.
constexpr int ProgramEntrySize = 52;
constexpr int ProgramEntryNameAt = 20;
constexpr int HandImages = 60;
constexpr int TimerUnits = 4;

// One card file: its bytes, read from its header on; offsets it stores count
// from the header's first byte.
struct CardFile
{
    QString name;
    QByteArray bytes;

    ByteReader reader() const
    {
        return ByteReader(bytes, QStringLiteral("%1: the card file ends early").arg(name));
    }
    // A reader at the body, the tag checked.
    ByteReader body(const char *tag) const
    {
        ByteReader reader = this->reader();
        if (reader.bytes(3) != QByteArray(tag))
            throw QvError(QStringLiteral("%1: not a %2 file").arg(name, QLatin1String(tag)));
        reader.seek(HeaderSize);
        return reader;
    }
};

using Members = QMap<QString, CardFile>;

// Takes all 16 bytes whatever the name's length, so the reader stands at the next field. A name of
// 16 characters has no zero byte and is taken whole.
QString fixedName(ByteReader &reader)
{
    const QByteArray bytes = reader.bytes(FixedNameSize);
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

// The members of a container, each up to the next one's offset.
Members readContainer(const QByteArray &container)
{
    const CardFile file{QStringLiteral("ALL.rcf"), container};
    ByteReader reader = file.body("RCF");
    // A directory entry is 20 bytes: a 4-byte offset and a 16-byte name.
    const qsizetype count = reader.checkedCount(reader.u16(), 20);
    QList<std::pair<qsizetype, QString>> entries;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype offset = reader.i32();
        entries.append({offset, fixedName(reader)});
    }
    // The directory stores no sizes, so a member ends at the next higher offset. Of two entries
    // with the same offset, the first is left without bytes and fails the check below.
    std::sort(entries.begin(), entries.end());
    Members members;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qsizetype begin = entries[i].first;
        const qsizetype end = i + 1 < entries.size() ? entries[i + 1].first : container.size();
        // The reader now stands behind the directory, before which no member may start: with two
        // members that is 10 + 2 + 2 * 20 = 52. Negative offsets fail here as well.
        if (begin < reader.position() || end > container.size() || end - begin < HeaderSize)
            throw QvError(QStringLiteral("ALL.rcf: the member %1 lies outside the file").arg(entries[i].second));
        // The copy starts at the member's own header, so offsets stored in it can be used
        // unchanged. If a name occurs twice, the member further back replaces the earlier one.
        members.insert(entries[i].second, {entries[i].second, container.mid(begin, end - begin)});
    }
    return members;
}

// `length` runs along a side and `thickness` across it. `offset` leads to the first of the four
// strips, in the file that holds the border.
struct Border
{
    quint32 offset = 0;
    int length = 0;
    int thickness = 0;
    bool enabled = false;
};

Border readBorder(ByteReader &reader)
{
    Border border;
    border.offset = reader.u32();
    border.length = reader.u8();
    border.thickness = reader.u8();
    reader.u8(); // speed
    // A strip without length or thickness counts as no border; drawBorder() takes remainders by
    // the strip's size and would otherwise divide by zero.
    border.enabled = reader.u8() != 0 && border.length > 0 && border.thickness > 0;
    return border;
}

// Two 16-bit words, x (or width) first.
QPoint readPoint(ByteReader &reader)
{
    const int x = reader.u16();
    const int y = reader.u16();
    return QPoint(x, y);
}

QSize readSize(ByteReader &reader)
{
    const QPoint size = readPoint(reader);
    return QSize(size.x(), size.y());
}

QRect readRect(ByteReader &reader)
{
    const int x = reader.u16();
    const int y = reader.u16();
    const int width = reader.u16();
    const int height = reader.u16();
    return QRect(x, y, width, height);
}

// The four strips of a border (top as stored, bottom turned by 180°, left by
// 270°, right by 90°) repeated along their sides from each side's corner,
// where the card's border starts.
void drawBorder(QImage &target, const CardFile &file, const Border &border, const CardPictureFormat &format)
{
    if (!border.enabled)
        return;
    ByteReader reader = file.reader();
    reader.seek(border.offset);
    const int t = border.thickness;
    const int w = target.width();
    const int h = target.height();
    // In the order the strips are stored. Top and bottom include the corners, left and right lie
    // between them: in a 64 x 32 picture with thickness 2 the right side is (62, 2, 2, 28).
    const std::array<QRect, 4> sides{QRect(0, 0, w, t), QRect(0, h - t, w, t), QRect(0, t, t, h - 2 * t),
                                     QRect(w - t, t, t, h - 2 * t)};
    for (std::size_t side = 0; side < sides.size(); ++side) {
        const bool across = side < 2;
        // Reading moves on to the next strip, so a strip is read even if its side has no pixels.
        // Upright strips are `thickness` wide and `length` high.
        const QImage strip = CardPicture::read(reader, across ? border.length : t, across ? t : border.length, format);
        const QRect &area = sides[side];
        // bottom() and right() are the last pixels inside, hence <=. With a strip 8 long, pixel 19
        // of a side shows strip pixel 3.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                target.setPixel(x, y, strip.pixel((x - area.left()) % strip.width(), (y - area.top()) % strip.height()));
        }
    }
}

// A black picture of the region's size with its border drawn.
QImage regionFrame(const QRect &rect, const CardFile &file, const Border &border, const CardPictureFormat &format)
{
    QImage frame(rect.size(), QImage::Format_RGB32);
    frame.fill(Qt::black);
    drawBorder(frame, file, border, format);
    return frame;
}

// Counted from the region's own corner: a 64 x 32 region with thickness 2 gives (2, 2, 60, 28). A
// region too small for its border gives an empty area, not a negative size.
QRect contentRect(const QRect &rect, const Border &border)
{
    const int t = border.enabled ? border.thickness : 0;
    return QRect(t, t, std::max(rect.width() - 2 * t, 0), std::max(rect.height() - 2 * t, 0));
}

QImage readAt(const CardFile &file, quint32 offset, QSize size, const CardPictureFormat &format)
{
    ByteReader reader = file.reader();
    reader.seek(offset);
    return CardPicture::read(reader, size.width(), size.height(), format);
}

// A glyph table: its box and the offset of its first glyph's words.
struct Glyphs
{
    QSize box;
    quint32 offset = 0;
};

// Leaves `offset` at 0, because the places of the glyphs are stored between the box and the
// offset. The caller must read the offset before it draws a glyph.
Glyphs readGlyphBox(ByteReader &reader)
{
    Glyphs glyphs;
    const int width = reader.u8();
    const int height = reader.u8();
    reader.skip(2);
    glyphs.box = QSize(width, height);
    return glyphs;
}

// Glyph `index` of a table whose glyphs follow one another.
QImage glyphImage(const CardFile &file, const Glyphs &glyphs, int index, const CardPictureFormat &format)
{
    // Words are two bytes: if a glyph takes 16 words, glyph 3 starts 2 * 16 * 3 = 96 bytes behind
    // the first.
    const qsizetype words = format.Words.wordCount(glyphs.box.width(), glyphs.box.height());
    return readAt(file, glyphs.offset + quint32(2 * words * index), glyphs.box, format);
}

// The digits of `number` (at least `places`, zero-filled) laid from `at`.
void drawNumber(QImage &content, const CardFile &file, const Glyphs &digits, QPoint at, const QString &number,
                const CardPictureFormat &format)
{
    int x = at.x();
    for (const QChar digit : number) {
        // A digit's value is its index in the table, so the glyphs must run from 0 to 9 and
        // `number` may hold nothing but digits.
        CardPicture::overlay(content, glyphImage(file, digits, digit.digitValue(), format), QPoint(x, at.y()));
        x += digits.box.width();
    }
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// --- the region kinds -----------------------------------------------------

struct RegionFile
{
    const CardFile &file;
    const CardPictureFormat &format;
    QDateTime moment;
    QRect rect;
};

// A page of the region: `content` inside its border.
QImage framedPage(const RegionFile &region, const Border &border, const QImage &content)
{
    QImage page = regionFrame(region.rect, region.file, border, region.format);
    QPainter(&page).drawImage(contentRect(region.rect, border).topLeft(), content);
    return page;
}

// The background words at `offset`, as big as the area inside the border.
QImage backgroundOf(const RegionFile &region, const Border &border, quint32 offset)
{
    return readAt(region.file, offset, contentRect(region.rect, border).size(), region.format);
}

// Reads text and picture pages. A count of 0 gives an empty list, which readProgram() allows for.
QList<QImage> pagesOf(ByteReader &reader, const RegionFile &region)
{
    const quint32 pageTable = reader.u32();
    const Border border = readBorder(reader);
    const int count = reader.u16();
    ByteReader table = region.file.reader();
    table.seek(pageTable);
    QList<QImage> pages;
    for (int i = 0; i < count; ++i) {
        const quint32 pageOffset = table.u32();
        table.skip(8);
        pages.append(framedPage(region, border, backgroundOf(region, border, pageOffset)));
    }
    return pages;
}

// The region's time difference applied to `moment`.
QDateTime shifted(const QDateTime &moment, const std::array<std::uint8_t, 4> &delta)
{
    // Bytes 1 and 2 are hours and minutes, byte 0 the direction: {1, 2, 30} gives (2 * 60 + 30) *
    // 60 = 9000 seconds later, another first byte as many earlier.
    const qint64 seconds = (qint64(delta[1]) * 60 + delta[2]) * 60;
    return moment.addSecs(delta[0] == 1 ? seconds : -seconds);
}

std::array<std::uint8_t, 4> readDelta(ByteReader &reader)
{
    std::array<std::uint8_t, 4> delta{};
    for (std::uint8_t &byte : delta)
        byte = reader.u8();
    return delta;
}

QList<QImage> clockOf(ByteReader &reader, const RegionFile &region)
{
    // DateShown and TimeShown are several bits that must all be set, hence the == tests below.
    // 61440 + 1536 = 62976 shows date, hours and minutes; 256 more adds the seconds.
    constexpr std::uint16_t DateShown = 61440, WeekShown = 2048, TimeShown = 1536, SecondsShown = 256;
    const quint32 background = reader.u32();
    const Border border = readBorder(reader);
    reader.skip(4);
    // Date and time shift together, so a difference that passes midnight also changes the day and
    // the weekday.
    const QDateTime time = shifted(region.moment, readDelta(reader));
    reader.skip(2);
    const std::uint16_t flags = reader.u16();
    Glyphs date = readGlyphBox(reader);
    std::array<QPoint, 4> datePlaces;
    for (QPoint &place : datePlaces)
        place = readPoint(reader);
    date.offset = reader.u32();
    Glyphs week = readGlyphBox(reader);
    const QPoint weekPlace = readPoint(reader);
    week.offset = reader.u32();
    Glyphs clock = readGlyphBox(reader);
    std::array<QPoint, 3> timePlaces;
    for (QPoint &place : timePlaces)
        place = readPoint(reader);
    clock.offset = reader.u32();

    QImage content = backgroundOf(region, border, background);
    const CardFile &file = region.file;
    const QDate day = time.date();
    if ((flags & DateShown) == DateShown) {
        const std::array<int, 4> values{day.year() / 100, day.year() % 100, day.month(), day.day()};
        for (std::size_t i = 0; i < values.size(); ++i)
            drawNumber(content, file, date, datePlaces[i], twoDigits(values[i]), region.format);
    }
    // Qt counts Monday as 1 and Sunday as 7; the remainder makes Sunday glyph 0 and leaves the
    // other days as they are.
    if (flags & WeekShown)
        CardPicture::overlay(content, glyphImage(file, week, day.dayOfWeek() % 7, region.format), weekPlace);
    if ((flags & TimeShown) == TimeShown) {
        const std::array<int, 3> values{time.time().hour(), time.time().minute(), time.time().second()};
        const int parts = flags & SecondsShown ? 3 : 2;
        for (int i = 0; i < parts; ++i)
            drawNumber(content, file, clock, timePlaces[std::size_t(i)], twoDigits(values[std::size_t(i)]), region.format);
    }
    return {framedPage(region, border, content)};
}

// Overlays one ready-made image per hand. The hour hand has five images per hour and moves on
// every 12 minutes: 15:40 gives 3 * 5 + 40 / 12 = 18.
QList<QImage> dialOf(ByteReader &reader, const RegionFile &region)
{
    const quint32 background = reader.u32();
    const Border border = readBorder(reader);
    const quint32 handTables = reader.u32();
    const QTime time = shifted(region.moment, readDelta(reader)).time();
    QImage content = backgroundOf(region, border, background);
    // Hour, minute and second hand: 60 images each, in this order.
    const std::array<int, 3> images{(time.hour() % 12) * 5 + time.minute() / 12, time.minute(), time.second()};
    for (std::size_t hand = 0; hand < images.size(); ++hand) {
        ByteReader table = region.file.reader();
        // An entry is 12 bytes: the image's place and its offset. The second hand's entries follow
        // 120 others, so 20 seconds is found (2 * 60 + 20) * 12 = 1680 bytes into the table.
        table.seek(handTables + quint32((int(hand) * HandImages + images[hand]) * 12));
        const QRect place = readRect(table);
        const quint32 offset = table.u32();
        CardPicture::overlay(content, readAt(region.file, offset, place.size(), region.format), place.topLeft());
    }
    return {framedPage(region, border, content)};
}

// The numbers a timer shows `seconds` apart from its target, each shown unit
// holding the hidden larger ones; -1 for a hidden unit.
std::array<qint64, TimerUnits> timerNumbers(qint64 seconds, const std::array<bool, TimerUnits> &shown)
{
    // 93784 seconds give 1, 2, 3 and 4 with all units shown, but 1, -1, 123 and 4 with the hours
    // hidden. The units must run from the largest down.
    constexpr std::array<qint64, TimerUnits> unitSeconds{86400, 3600, 60, 1};
    std::array<qint64, TimerUnits> numbers{-1, -1, -1, -1};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (!shown[i])
            continue;
        numbers[i] = seconds / unitSeconds[i];
        // Only a shown unit takes its part away, so a hidden one passes on to the next smaller
        // shown unit. What is left after the last shown unit is dropped.
        seconds -= numbers[i] * unitSeconds[i];
    }
    return numbers;
}

// How many digit places a unit after the first one takes: as many as its
// largest number, at least two.
int placesAfterFirst(std::size_t unit, const std::array<bool, TimerUnits> &shown)
{
    constexpr std::array<qint64, TimerUnits> smallerPerUnit{24, 60, 60, 1};
    qint64 perLarger = 1;
    // Goes up to the nearest shown unit. Minutes after days with hours hidden: 60 * 24 = 1440, so
    // the largest number is 1439 and takes four places; after shown hours it is 59 and takes two.
    for (std::size_t larger = unit; larger-- > 0;) {
        perLarger *= smallerPerUnit[larger];
        if (shown[larger])
            break;
    }
    return std::max<int>(2, int(QString::number(perLarger - 1).size()));
}

QString paddedNumber(qint64 value, int places)
{
    return QStringLiteral("%1").arg(value, places, 10, QLatin1Char('0'));
}

QList<QImage> timerOf(ByteReader &reader, const RegionFile &region)
{
    constexpr std::array<std::uint16_t, TimerUnits> unitFlags{32768, 16384, 8192, 4096};
    const quint32 background = reader.u32();
    const Border border = readBorder(reader);
    std::array<int, TimerUnits> labelWidths{};
    for (int &width : labelWidths)
        width = reader.u8();
    reader.skip(2);
    const std::uint16_t flags = reader.u16();
    const int year = reader.u16();
    // Month, day, a byte that is not used, hour, minute and second; the unused one must still be
    // read to reach the others.
    std::array<int, 6> parts{};
    for (int &part : parts)
        part = reader.u8();
    Glyphs digits = readGlyphBox(reader);
    const QPoint origin = readPoint(reader);
    digits.offset = reader.u32();
    const QSize stripSize = readSize(reader);
    const quint32 strip = reader.u32();

    // Wall-clock times, as the window counts them.
    const QDateTime target(QDate(year, parts[0], parts[1]), QTime(parts[3], parts[4], parts[5]), Qt::UTC);
    // With both labelled UTC, a change to or from daylight saving time between them does not add
    // or take an hour.
    const QDateTime now(region.moment.date(), region.moment.time(), Qt::UTC);
    // The distance counts the same before and after the target; a target that is no real date
    // counts as 0.
    const qint64 seconds = target.isValid() ? std::abs(now.secsTo(target)) : 0;
    std::array<bool, TimerUnits> shown{};
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = flags & unitFlags[i];
    const std::array<qint64, TimerUnits> numbers = timerNumbers(seconds, shown);

    QImage content = backgroundOf(region, border, background);
    int x = origin.x();
    bool first = true;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i])
            continue;
        const QString number = paddedNumber(numbers[i], 2);
        // The first number may grow with its digits; the later ones have a fixed width, so they do
        // not move against each other as they change.
        const int places = std::max<int>(number.size(), first ? 0 : placesAfterFirst(i, shown));
        const int placeWidth = places * digits.box.width();
        // Starts behind the first number and is drawn once, before the later numbers, which so
        // stay on top where they cross it.
        if (first && !stripSize.isEmpty())
            CardPicture::overlay(content, readAt(region.file, strip, stripSize, region.format),
                                 QPoint(x + placeWidth, origin.y()));
        // The digits stand at the right of their place, as the window shows them.
        const int digitsX = x + placeWidth - int(number.size()) * digits.box.width();
        drawNumber(content, region.file, digits, QPoint(digitsX, origin.y()), number, region.format);
        x += placeWidth + labelWidths[i];
        first = false;
    }
    return {framedPage(region, border, content)};
}

// Shows the background and the unit's picture; no number is drawn, since nothing passed in gives a
// reading.
QList<QImage> temperatureOf(ByteReader &reader, const RegionFile &region)
{
    const quint32 background = reader.u32();
    const Border border = readBorder(reader);
    reader.skip(4);
    readGlyphBox(reader);
    const QPoint origin = readPoint(reader);
    reader.skip(4);
    const QSize unitSize = readSize(reader);
    const quint32 unit = reader.u32();
    QImage content = backgroundOf(region, border, background);
    if (!unitSize.isEmpty())
        CardPicture::overlay(content, readAt(region.file, unit, unitSize, region.format), origin);
    return {framedPage(region, border, content)};
}

// The icons of a card-side script at their elements' start, drawn on
// `target`: the frame the script starts from.
void drawScriptStart(QImage &target, const CardFile &file, int elements, int icons, quint32 elementTable,
                     quint32 iconTable, const CardPictureFormat &format)
{
    // The icon table is read whole first, because elements name icons by index and several may
    // share one. An entry is 8 bytes: offset, width and height.
    ByteReader iconReader = file.reader();
    iconReader.seek(iconTable);
    QList<std::pair<quint32, QSize>> iconPlaces;
    for (int i = 0; i < icons; ++i) {
        const quint32 offset = iconReader.u32();
        const int width = iconReader.u16();
        const int height = iconReader.u16();
        iconPlaces.append({offset, QSize(width, height)});
    }
    ByteReader elementReader = file.reader();
    elementReader.seek(elementTable);
    for (int i = 0; i < elements; ++i) {
        elementReader.skip(6); // loci offset and count
        const QPoint start = readPoint(elementReader);
        const int icon = elementReader.u16();
        // An element whose icon is not in the table is left out; the rest of the script is still
        // drawn.
        if (icon >= iconPlaces.size())
            continue;
        const auto &[offset, size] = iconPlaces[icon];
        CardPicture::overlay(target, readAt(file, offset, size, format), start);
    }
}

QList<QImage> flashTextOf(ByteReader &reader, const RegionFile &region)
{
    const Border border = readBorder(reader);
    reader.skip(2); // frame count
    const int elements = reader.u16();
    const int icons = reader.u16();
    reader.skip(2);
    const quint32 elementTable = reader.u32();
    const quint32 iconTable = reader.u32();
    QImage content(contentRect(region.rect, border).size(), QImage::Format_RGB32);
    content.fill(Qt::black);
    drawScriptStart(content, region.file, elements, icons, elementTable, iconTable, region.format);
    return {framedPage(region, border, content)};
}

RegionPictures readRegion(const CardFile &file, const CardPictureFormat &format, QSize signSize,
                          const QDateTime &moment)
{
    ByteReader reader = file.body("ACF");
    const std::uint16_t type = reader.u16();
    RegionPictures pictures;
    // Checked against the sign before a picture is made from it: on a sign 64 wide, a region at x
    // = 40 may be 24 wide but not 25.
    pictures.Rect = readRect(reader);
    // Every picture of the region is as big as it: no larger than the sign.
    if (!QRect(QPoint(0, 0), signSize).contains(pictures.Rect))
        throw QvError(QStringLiteral("%1: the region lies outside the sign").arg(file.name));
    const RegionFile region{file, format, moment, pictures.Rect};
    switch (type) {
    // Text and picture regions are both built as this content type.
    case TeleTextACFBinaryFile::ContentType:
        pictures.Pages = pagesOf(reader, region);
        break;
    case ClockACFBinaryFile::ContentType:
        pictures.Pages = clockOf(reader, region);
        break;
    case DialACFBinaryFile::ContentType:
        pictures.Pages = dialOf(reader, region);
        break;
    case TimingACFBinaryFile::ContentType:
        pictures.Pages = timerOf(reader, region);
        break;
    case DynamicTextACFBinaryFile::ContentType:
        pictures.Pages = flashTextOf(reader, region);
        break;
    case TempretureACFBinaryFile::ContentType:
        pictures.Pages = temperatureOf(reader, region);
        break;
    default:
        throw QvError(QStringLiteral("%1: unknown content type %2").arg(file.name).arg(type));
    }
    return pictures;
}

// The program's dynamic background at the start of its script, over the whole sign.
void drawBackground(QImage &sign, const CardFile &file, const CardPictureFormat &format)
{
    // Unlike a flash text's, this body has no rectangle or border; the icons' places count from
    // the sign's corner.
    ByteReader reader = file.body("BCF");
    reader.skip(4);
    const int elements = reader.u16();
    const int icons = reader.u16();
    reader.skip(2);
    const quint32 elementTable = reader.u32();
    const quint32 iconTable = reader.u32();
    drawScriptStart(sign, file, elements, icons, elementTable, iconTable, format);
}

// Returns a reference into the map, so `members` must outlive it unchanged. A missing name raises;
// where a file may be missing, readProgram() asks contains() first.
const CardFile &member(const Members &members, const QString &name)
{
    const auto found = members.constFind(name);
    if (found == members.constEnd())
        throw QvError(QStringLiteral("ALL.rcf: no member %1").arg(name));
    return *found;
}

ProgramPictures readProgram(const Members &members, int program, const QString &pcfName, const QString &bcfName,
                            const CardPictureFormat &format, QSize signSize, const QDateTime &moment)
{
    ProgramPictures pictures;
    pictures.Program = program;
    pictures.Sign = QImage(signSize, QImage::Format_RGB32);
    pictures.Sign.fill(Qt::black);
    // A program without a background file is no error; a missing program file is, and raises in
    // member().
    if (members.contains(bcfName))
        drawBackground(pictures.Sign, member(members, bcfName), format);
    const CardFile &pcf = member(members, pcfName);
    ByteReader reader = pcf.body("PCF");
    const int regions = reader.u16();
    const Border border = readBorder(reader);
    for (int i = 0; i < regions; ++i) {
        // Read before the test, so that an empty region's name is stepped over too.
        const QString acfName = fixedName(reader);
        // An empty region has no file: the card shows nothing of it.
        if (!members.contains(acfName))
            continue;
        RegionPictures region = readRegion(member(members, acfName), format, signSize, moment);
        region.Program = program;
        // Counts the empty regions too, so the index matches the region's place in the program
        // file.
        region.Region = i;
        if (!region.Pages.isEmpty())
            QPainter(&pictures.Sign).drawImage(region.Rect.topLeft(), region.Pages.first());
        pictures.Regions.append(region);
    }
    // Comes last, to lie over regions that reach the edge. Its strips are in the program file,
    // from whose start its offset counts.
    drawBorder(pictures.Sign, pcf, border, format);
    return pictures;
}

} // namespace

namespace RegionPages {

QList<ProgramPictures> read(const QByteArray &container, const CardPictureFormat &format, QSize signSize,
                            const QDateTime &moment)
{
    const Members members = readContainer(container);
    ByteReader reader = member(members, QStringLiteral("ALL.ccf")).body("CCF");
    const int programs = reader.u16();
    QList<ProgramPictures> pictures;
    for (int i = 0; i < programs; ++i) {
        // Goes straight to the names of entry i, behind the header and the 2-byte count: for i = 1
        // that is 10 + 2 + 52 + 20 = 84.
        reader.seek(HeaderSize + 2 + qsizetype(i) * ProgramEntrySize + ProgramEntryNameAt);
        const QString pcfName = fixedName(reader);
        const QString bcfName = fixedName(reader);
        // A failure in one program ends the whole read; no partial list is returned.
        pictures.append(readProgram(members, i, pcfName, bcfName, format, signSize, moment));
    }
    return pictures;
}

} // namespace RegionPages
