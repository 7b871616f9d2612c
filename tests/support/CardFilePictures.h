/*
 * Rebuilds, from an exported container, the pictures a sign should show at a given moment.
 * expectedPictures is the entry point: containerMembers cuts the container into named files,
 * "ALL.ccf" leads to the region lists, and expectedPages turns each region file it finds into
 * framed pages that are then placed on the sign. Pixels come from Words, which decodes samples as
 * WordForm describes, so the form has to match the file. Parts drawn with lay let what lies
 * beneath show through their black pixels, whereas finished pages are copied opaquely. Offsets and
 * counts are followed as read, so the bytes must be complete.
 */
#pragma once

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

// What a card shows, read from the bytes of the files a USB export writes,
// written from the file format alone: the tests compare the render's
// pictures, LED for LED, with what this reader finds. Offsets below are the
// files' own (the body starts at byte 10).
namespace CardFilePictures {

// How samples are stored. The files read here do not state it, so the caller supplies it and the
// same form is handed down to every decoding step.
struct WordForm
{
    // Colour planes per picture, at most three: picture() fills red, green and blue in that order
    // and leaves the rest at 0, so one plane alone shows as red.
    int colors = 1;
    // 0 stands for plain on/off samples of one bit; 32 gives five bits per sample and 256 gives
    // eight.
    int greyLevels = 0;
    // Model "M7": one byte per grey sample, and the first byte of a pair is
    // the high byte of its word.
    bool byteSamples = false;
};

inline int le16(const QByteArray &file, qsizetype at)
{
    // The casts matter where char is signed: a low byte of 0x80 or more would otherwise be
    // sign-extended and overwrite the high byte.
    return std::uint8_t(file.at(at)) | std::uint8_t(file.at(at + 1)) << 8;
}

inline quint32 le32(const QByteArray &file, qsizetype at)
{
    return quint32(le16(file, at)) | quint32(le16(file, at + 2)) << 16;
}

// Words of an image stored little-endian ("ALL.rcx") at `at`.
struct Words
{
    // Held by reference, as is the form, so both must outlive this object; the helpers below use
    // it as a temporary within one expression.
    const QByteArray &file;
    qsizetype at;
    int width;
    int height;
    const WordForm &form;

    int sampleBits() const { return form.greyLevels == 32 ? 5 : form.greyLevels == 256 ? 8 : 1; }
    // Byte b of the packed bit stream.
    int streamByte(qsizetype b) const
    {
        // With byte samples the two bytes of each word are swapped, so b ^ 1 reads bytes 0, 1, 2,
        // 3 from positions 1, 0, 3, 2.
        return std::uint8_t(file.at(at + (form.byteSamples ? (b ^ 1) : b)));
    }
    // The leftmost pixel is the highest bit of its byte.
    int streamBit(qsizetype n) const { return streamByte(n / 8) >> (7 - n % 8) & 1; }
    int level(int x, int y, int plane) const
    {
        // Rows are padded to whole 16-bit words. At width 20 a row takes 32 samples, so pixel (3,
        // 1) of plane 0 has index 35: byte 4, read with a shift of 4.
        const qsizetype rowBits = (width + 15) / 16 * 16;
        const qsizetype index = plane * rowBits * height + y * rowBits + x;
        if (form.greyLevels == 0)
            return streamBit(index);
        // A byte sample carries its value in the top bits: with 32 levels, 0xF8 >> 3 gives 31.
        if (form.byteSamples)
            return streamByte(index) >> (8 - sampleBits());
        // Packed grey is stored in bit planes, lowest bit first, and each of them spans all
        // colours. For a 16x16 picture in two colours, the next bit of a sample is 512 bits
        // further on.
        int level = 0;
        for (int k = 0; k < sampleBits(); ++k)
            level |= streamBit(index + k * rowBits * height * form.colors) << k;
        return level;
    }
    qsizetype byteSize() const
    {
        // Byte samples take eight bits even with 32 levels. A 20x16 picture in one colour
        // therefore needs 64 bytes as on/off bits, 320 as packed 32-level grey and 512 as bytes.
        const int bits = form.greyLevels == 0 ? 1 : form.byteSamples ? 8 : sampleBits();
        return qsizetype((width + 15) / 16 * 16) * height * form.colors * bits / 8;
    }
    QImage picture() const
    {
        QImage image(width, height, QImage::Format_RGB32);
        // The highest level maps to 255 and the division rounds down: level 16 of 32 becomes 16 *
        // 255 / 31 = 131.
        const int top = form.greyLevels == 0 ? 1 : form.greyLevels - 1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::array<int, 3> rgb{};
                for (int c = 0; c < form.colors; ++c)
                    rgb[std::size_t(c)] = level(x, y, c) * 255 / top;
                image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
            }
        }
        return image;
    }
};

inline QImage wordsPicture(const QByteArray &file, qsizetype at, QSize size, const WordForm &form)
{
    return Words{file, at, size.width(), size.height(), form}.picture();
}

// Lit LEDs of `part` over `target`.
inline void lay(QImage &target, const QImage &part, QPoint at)
{
    // Black pixels of the part are skipped, so the target stays visible through them; pixels
    // falling outside the target are clipped.
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (target.rect().contains(p) && (part.pixel(x, y) & 0xFFFFFF) != 0)
                target.setPixel(p, part.pixel(x, y));
        }
    }
}

inline QMap<QString, QByteArray> containerMembers(const QByteArray &container)
{
    // The directory starts at byte 12 with 20 bytes per entry: a 4-byte offset, then a name of up
    // to 16 bytes. Going through constData() ends the name at its first zero byte.
    QMap<QString, qsizetype> offsets;
    const int count = le16(container, 10);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 20 * qsizetype(i);
        offsets.insert(QString::fromLatin1(container.mid(entry + 4, 16).constData()), le32(container, entry));
    }
    // No lengths are stored, so a member runs to the next higher start, and the last to the
    // container's end. Starts 52 and 100 in 150 bytes give lengths 48 and 50. Sorting is needed
    // because the map is ordered by name, not by offset.
    QList<qsizetype> starts = offsets.values();
    std::sort(starts.begin(), starts.end());
    starts.append(container.size());
    QMap<QString, QByteArray> members;
    for (auto it = offsets.begin(); it != offsets.end(); ++it) {
        const qsizetype end = starts[starts.indexOf(it.value()) + 1];
        members.insert(it.key(), container.mid(it.value(), end - it.value()));
    }
    return members;
}

// A region file's border: the strips tiled along each side from its corner.
struct FileBorder
{
    int thickness = 0;
    QImage sides[4];
};

inline FileBorder borderAt(const QByteArray &file, qsizetype record, const WordForm &form)
{
    FileBorder border;
    const int length = std::uint8_t(file.at(record + 4));
    // A zero here means no border, whatever the other fields say. The thickness then stays 0,
    // which makes drawSides do nothing and framed add no margin.
    if (file.at(record + 7) == 0)
        return border;
    border.thickness = std::uint8_t(file.at(record + 5));
    qsizetype at = le32(file, record);
    // The four strips lie back to back in the order top, bottom, left, right. The first two are
    // length by thickness, the others thickness by length, so each size is needed to find the next
    // strip.
    for (int side = 0; side < 4; ++side) {
        const QSize size = side < 2 ? QSize(length, border.thickness) : QSize(border.thickness, length);
        border.sides[side] = wordsPicture(file, at, size, form);
        at += Words{file, at, size.width(), size.height(), form}.byteSize();
    }
    return border;
}

// The strips of `border` along the edges of `target`, each from its side's corner.
inline void drawSides(QImage &target, const FileBorder &border)
{
    const int t = border.thickness;
    if (t == 0)
        return;
    const int w = target.width();
    const int h = target.height();
    // Top and bottom take the full width and thus own the corners; left and right fill only the
    // height between them.
    const QRect sides[4] = {{0, 0, w, t}, {0, h - t, w, t}, {0, t, t, h - 2 * t}, {w - t, t, t, h - 2 * t}};
    for (int side = 0; side < 4; ++side) {
        const QImage &strip = border.sides[side];
        for (int y = sides[side].top(); y <= sides[side].bottom(); ++y)
            for (int x = sides[side].left(); x <= sides[side].right(); ++x)
                target.setPixel(x, y, strip.pixel((x - sides[side].left()) % strip.width(),
                                                  (y - sides[side].top()) % strip.height()));
    }
}

inline QImage framed(const QImage &content, const FileBorder &border)
{
    // The content is shifted inwards by the thickness, so the result regains the size of the
    // region's rectangle when the content was sized by RegionFile::content.
    const int t = border.thickness;
    QImage region(content.width() + 2 * t, content.height() + 2 * t, QImage::Format_RGB32);
    region.fill(Qt::black);
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x)
            region.setPixel(x + t, y + t, content.pixel(x, y));
    drawSides(region, border);
    return region;
}

// The icons of a script (a flash text's or a background's) at their
// elements' start; `counts` is where the element and icon counts stand,
// `tables` where the two table offsets do.
inline void drawScriptStart(QImage &target, const QByteArray &f, qsizetype counts, qsizetype tables, const WordForm &form)
{
    // An element is 12 bytes, with x, y and an icon index at 6, 8 and 10; an icon is 8 bytes, with
    // its picture's offset, width and height. Later elements are laid over earlier ones.
    for (int e = 0; e < le16(f, counts); ++e) {
        const qsizetype element = le32(f, tables) + 12 * e;
        const qsizetype icon = le32(f, tables + 4) + 8 * le16(f, element + 10);
        lay(target, wordsPicture(f, le32(f, icon), QSize(le16(f, icon + 4), le16(f, icon + 6)), form),
            QPoint(le16(f, element + 6), le16(f, element + 8)));
    }
}

// One region file with what is needed to draw it: the sample form and the moment that clocks and
// countdowns show.
struct RegionFile
{
    QByteArray file;
    WordForm form;
    QDateTime moment;

    int type() const { return le16(file, 10); }
    QRect rect() const { return QRect(le16(file, 12), le16(file, 14), le16(file, 16), le16(file, 18)); }
    FileBorder border(qsizetype record) const { return borderAt(file, record, form); }
    QSize content(const FileBorder &border) const
    {
        // The file's rectangle includes the border, so the thickness comes off on both sides:
        // 64x32 with a thickness of 2 leaves 60x28.
        return rect().size() - QSize(2 * border.thickness, 2 * border.thickness);
    }
    QImage words(qsizetype at, QSize size) const { return wordsPicture(file, at, size, form); }
    // Glyph `index` of a table of `box`-sized glyphs at `at`.
    QImage glyph(qsizetype at, QSize box, int index) const
    {
        // Glyphs follow each other without gaps, each padded like any picture. An on/off 8x16
        // glyph in one colour takes 32 bytes, so digit 3 starts 96 bytes into its table.
        return words(at + index * Words{file, 0, box.width(), box.height(), form}.byteSize(), box);
    }
    void digits(QImage &content, qsizetype glyphs, QSize box, QPoint at, const QString &number) const
    {
        // The table is indexed by digit value, so the number may hold nothing but decimal digits.
        for (int i = 0; i < number.size(); ++i)
            lay(content, glyph(glyphs, box, number.at(i).digitValue()), at + QPoint(i * box.width(), 0));
    }
    QDateTime shifted(qsizetype delta) const
    {
        // Hours and minutes follow the sign byte, where 1 means later and anything else earlier. 8
        // and 30 give 30600 seconds; adding them to the full moment lets the date roll over too.
        const qint64 seconds = (std::uint8_t(file.at(delta + 1)) * 60 + std::uint8_t(file.at(delta + 2))) * 60;
        return moment.addSecs(file.at(delta) == 1 ? seconds : -seconds);
    }
};

inline QSize box(const QByteArray &file, qsizetype at)
{
    return QSize(std::uint8_t(file.at(at)), std::uint8_t(file.at(at + 1)));
}

inline QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The body starts at byte 10; the offsets below are the file's.
inline QList<QImage> expectedPages(const RegionFile &r)
{
    const QByteArray &f = r.file;
    switch (r.type()) {
    case 1: {
        const FileBorder border = r.border(24);
        QList<QImage> pages;
        // The page table has 12-byte entries, each beginning with the offset of its picture.
        for (int i = 0; i < le16(f, 32); ++i)
            pages << framed(r.words(le32(f, le32(f, 20) + 12 * i), r.content(border)), border);
        return pages;
    }
    case 2: {
        const FileBorder border = r.border(24);
        QImage content = r.words(le32(f, 20), r.content(border));
        const QDateTime t = r.shifted(36);
        const int flags = le16(f, 42);
        // The date is drawn only when all four of these flag bits are set. The year is split into
        // two pairs of digits, so 2012 is drawn as 20 and 12, each at its own position.
        if ((flags & 61440) == 61440) {
            const int values[4] = {t.date().year() / 100, t.date().year() % 100, t.date().month(), t.date().day()};
            for (int i = 0; i < 4; ++i)
                r.digits(content, le32(f, 64), box(f, 44), QPoint(le16(f, 48 + 4 * i), le16(f, 50 + 4 * i)), two(values[i]));
        }
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday; the remainder puts Sunday at glyph
        // 0.
        if (flags & 2048)
            lay(content, r.glyph(le32(f, 76), box(f, 68), t.date().dayOfWeek() % 7), QPoint(le16(f, 72), le16(f, 74)));
        // Hour and minute appear only if both bits are set, and the seconds depend on a further
        // bit.
        if ((flags & 1536) == 1536) {
            const int values[3] = {t.time().hour(), t.time().minute(), t.time().second()};
            for (int i = 0; i < (flags & 256 ? 3 : 2); ++i)
                r.digits(content, le32(f, 96), box(f, 80), QPoint(le16(f, 84 + 4 * i), le16(f, 86 + 4 * i)), two(values[i]));
        }
        return {framed(content, border)};
    }
    case 3: {
        const FileBorder border = r.border(24);
        QImage content = r.words(le32(f, 20), r.content(border));
        const QTime t = r.shifted(36).time();
        // Each hand has 60 pictures. The hour hand moves one step every 12 minutes: 15:40 gives 3
        // * 5 + 40 / 12 = 18. Later hands are laid over earlier ones.
        const int images[3] = {t.hour() % 12 * 5 + t.minute() / 12, t.minute(), t.second()};
        for (int hand = 0; hand < 3; ++hand) {
            const qsizetype entry = le32(f, 32) + 12 * (60 * hand + images[hand]);
            lay(content, r.words(le32(f, entry + 8), QSize(le16(f, entry + 4), le16(f, entry + 6))),
                QPoint(le16(f, entry), le16(f, entry + 2)));
        }
        return {framed(content, border)};
    }
    case 4: {
        const FileBorder border = r.border(24);
        QImage content = r.words(le32(f, 20), r.content(border));
        const QDateTime target(QDate(le16(f, 40), f.at(42), f.at(43)), QTime(f.at(45), f.at(46), f.at(47)), Qt::UTC);
        // Both times are taken as UTC so that a clock change between them cannot alter the count.
        // The absolute value makes it count upwards once the target has passed.
        qint64 left = std::abs(QDateTime(r.moment.date(), r.moment.time(), Qt::UTC).secsTo(target));
        const QSize digitBox = box(f, 48);
        const QPoint origin(le16(f, 52), le16(f, 54));
        const qint64 unitSeconds[4] = {86400, 3600, 60, 1};
        QPoint at = origin;
        qint64 shownAbove = 0; // seconds of the nearest shown larger unit; 0 before the first
        for (int unit = 0; unit < 4; ++unit) {
            // A hidden unit is skipped before the remainder is taken, so its time passes to the
            // next shown one: 2 days 3 hours without days reads 51 hours.
            if (!(le16(f, 38) & (32768 >> unit)))
                continue;
            const QString number = QStringLiteral("%1").arg(left / unitSeconds[unit], 2, 10, QLatin1Char('0'));
            left %= unitSeconds[unit];
            // After the first unit, a place holds the unit's largest number:
            // minutes under days take 1439, four places.
            const qsizetype largest = shownAbove ? QString::number(shownAbove / unitSeconds[unit] - 1).size() : 0;
            const int place = int(std::max({number.size(), largest, qsizetype(2)})) * digitBox.width();
            // This picture starts right after the first shown number, so it moves right when that
            // number gains a digit.
            if (!shownAbove)
                lay(content, r.words(le32(f, 64), QSize(le16(f, 60), le16(f, 62))), at + QPoint(place, 0));
            // The number is right-aligned in its place: 75 minutes under days stands in the last
            // two of four places.
            r.digits(content, le32(f, 56), digitBox, at + QPoint(place - int(number.size()) * digitBox.width(), 0),
                     number);
            at.rx() += place + std::uint8_t(f.at(32 + unit));
            shownAbove = unitSeconds[unit];
        }
        return {framed(content, border)};
    }
    case 7: {
        // This type has its border record at 20, not 24, and no background picture, so it starts
        // from black.
        const FileBorder border = r.border(20);
        QImage content(r.content(border), QImage::Format_RGB32);
        content.fill(Qt::black);
        drawScriptStart(content, f, 30, 36, r.form);
        return {framed(content, border)};
    }
    case 8: {
        const FileBorder border = r.border(24);
        QImage content = r.words(le32(f, 20), r.content(border));
        lay(content, r.words(le32(f, 52), QSize(le16(f, 48), le16(f, 50))), QPoint(le16(f, 40), le16(f, 42)));
        return {framed(content, border)};
    }
    }
    ADD_FAILURE() << "content type " << r.type();
    return {};
}

// Every picture the container with little-endian words ("ALL.rcx") makes,
// by the file name render gives it.
inline QMap<QString, QImage> expectedPictures(const QByteArray &rcx, const WordForm &form, QSize signSize,
                                       const QDateTime &moment)
{
    const QMap<QString, QByteArray> members = containerMembers(rcx);
    const QByteArray ccf = members.value(QStringLiteral("ALL.ccf"));
    QMap<QString, QImage> pictures;
    // Entries are 52 bytes long, with the name of the region list at 20 and that of an optional
    // background at 36.
    for (int p = 0; p < le16(ccf, 10); ++p) {
        const QByteArray pcf = members.value(QString::fromLatin1(ccf.mid(12 + 52 * p + 20, 16).constData()));
        QImage sign(signSize, QImage::Format_RGB32);
        sign.fill(Qt::black);
        const QString bcf = QString::fromLatin1(ccf.mid(12 + 52 * p + 36, 16).constData());
        if (members.contains(bcf))
            drawScriptStart(sign, members.value(bcf), 14, 20, form);
        for (int r = 0; r < le16(pcf, 10); ++r) {
            const QString acf = QString::fromLatin1(pcf.mid(20 + 16 * r, 16).constData());
            // A listed region that is absent is skipped but keeps its number, so the names of the
            // following pictures do not shift.
            if (!members.contains(acf))
                continue;
            const RegionFile region{members.value(acf), form, moment};
            const QList<QImage> pages = expectedPages(region);
            for (int n = 0; n < pages.size(); ++n)
                pictures.insert(QStringLiteral("p%1_r%2_page%3.png").arg(p + 1).arg(r + 1).arg(n + 1), pages[n]);
            // Only the first page goes onto the sign, and black pixels are copied too, so a region
            // hides the background and earlier regions beneath it.
            for (int y = 0; !pages.isEmpty() && y < pages[0].height(); ++y)
                for (int x = 0; x < pages[0].width(); ++x)
                    sign.setPixel(region.rect().topLeft() + QPoint(x, y), pages[0].pixel(x, y));
        }
        // Drawn last, so the sign's own border covers regions that reach its edge.
        drawSides(sign, borderAt(pcf, 12, form));
        pictures.insert(QStringLiteral("p%1.png").arg(p + 1), sign);
    }
    return pictures;
}

inline int litLeds(const QImage &picture)
{
    int lit = 0;
    // The mask drops alpha, which is set even for black in an RGB32 image.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            lit += (picture.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

// The first LED where the two differ, or the difference in size.
inline QString firstDifference(const QImage &rendered, const QImage &expected)
{
    // Checked first, since the loops below read both images at the same coordinates. An empty
    // result means that they are equal.
    if (rendered.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(rendered.width()).arg(rendered.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (rendered.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("LED %1,%2 is %3, expected %4")
                    .arg(x).arg(y).arg(rendered.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16);
    return {};
}

} // namespace CardFilePictures
