/*
 * Gathers helpers for number conversion, message boxes, string splitting, date parsing, picture
 * loading and numeric key input. Failures are reported in two ways: the number conversions throw,
 * while ParseDateTime falls back to the DayCount zero moment and LoadPictureToBitmap to a drawn
 * notice image. The splitting functions all end in SplitByAnyChar, and the message boxes hand
 * their text to UiServices.
 */
#include "uCommonFunctions.h"

#include "DayCount.h"
#include "LedText.h"
#include "MessageText.h"
#include "QvError.h"
#include "SafeFile.h"
#include "UiServices.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <cstring>
#include <optional>

void FillBytes(void *dest, std::uint8_t value, std::size_t count)
{
    std::memset(dest, value, count);
}

void CopyBytes(void *dest, const void *source, std::size_t count)
{
    // memmove allows the two ranges to overlap, which memcpy would not.
    std::memmove(dest, source, count);
}

std::int64_t TruncToInt64(double value)
{
    // −2^63 and 2^63 are exact doubles; every double in between truncates
    // to a value that fits.
    constexpr double Limit = 9223372036854775808.0;
    // Written as a negation so that NaN, which fails both comparisons, is rejected too. The upper
    // bound is exclusive because 2^63 is one more than the largest 64-bit integer.
    if (!(value >= -Limit && value < Limit))
        throw QvError(QStringLiteral("Invalid floating point value for an integer: %1").arg(value));
    return std::int64_t(value);
}

void RaiseConvertError(const QString &text)
{
    // Never returns; StrToInt and StrToInt64 rely on this to keep the 0 of a failed conversion
    // from their callers.
    throw MessageError("Comm.ConvertError", "“%s”不是有效的数值！", {text});
}

std::int32_t StrToInt(const QString &text)
{
    bool ok = false;
    // The base is fixed at 10, so "010" is ten and "0x10" is an error, as is empty text.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        RaiseConvertError(text);
    return value;
}

std::int64_t StrToInt64(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
        RaiseConvertError(text);
    return value;
}

void ShowWarningBox(QObject *owner, const QString &text, const QString &caption)
{
    UiServices::instance().showMessage(owner, UiServices::Icon::Warning, text, caption);
}

void ShowErrorBox(QObject *owner, const QString &text, const QString &caption)
{
    UiServices::instance().showMessage(owner, UiServices::Icon::Error, text, caption);
}

void ShowInformationBox(QObject *owner, const QString &text, const QString &caption)
{
    UiServices::instance().showMessage(owner, UiServices::Icon::Information, text, caption);
}

int ShowYesNoBox(QObject *owner, const QString &text, const QString &caption)
{
    return ShowYesNoBoxWithDefault(owner, text, caption, false);
}

int ShowYesNoBoxWithDefault(QObject *owner, const QString &text, const QString &caption, bool defaultYes)
{
    return UiServices::instance().askYesNo(owner, text, caption, defaultYes);
}

QStringList SplitToStringList(const QString &text, QChar delimiter, bool skipEmpty)
{
    return SplitByAnyChar(text, QString(delimiter), skipEmpty);
}

QStringList SplitToArray(const QString &text, QChar delimiter, bool skipEmpty)
{
    return SplitToStringList(text, delimiter, skipEmpty);
}

int PosOfAnyChar(const QString &text, const QString &chars)
{
    for (const QChar c : chars) {
        const qsizetype index = text.indexOf(c);
        // Positions count from 1, which leaves 0 to mean that none of the characters occurs.
        if (index >= 0)
            return int(index + 1);
    }
    return 0;
}

QStringList SplitByAnyChar(const QString &text, const QString &chars, bool skipEmpty)
{
    QStringList parts;
    // Empty text gives an empty list, not a list of one empty string.
    if (text.isEmpty())
        return parts;
    QString rest = text;
    // With "a,,b" and a comma, the first position is 2: "a" is taken and ",b" remains. The next is
    // 1, an empty part that skipEmpty drops, and "b" is appended after the loop.
    for (int pos = PosOfAnyChar(rest, chars); pos > 0; pos = PosOfAnyChar(rest, chars)) {
        const QString part = rest.left(pos - 1);
        if (!part.isEmpty() || !skipEmpty)
            parts.append(part);
        rest = rest.mid(pos);
    }
    parts.append(rest);
    return parts;
}

QString PadRight(const QString &text, int width, QChar padChar)
{
    // Text already wide enough is returned whole, never cut.
    return text.size() >= width ? text : text + QString(width - text.size(), padChar);
}

QString CutAtNull(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

namespace {

// The century of a two-digit year: the one that puts it within 50 years of
// the current year.
int expandTwoDigitYear(int twoDigits)
{
    // With 2030 as the current year the base is 1980 and its century 1900: 80 becomes 1980, while
    // 79 gives 1979, falls below the base and moves on to 2079.
    const int centuryBase = QDate::currentDate().year() - 50;
    int year = twoDigits + centuryBase / 100 * 100;
    if (year < centuryBase)
        year += 100;
    return year;
}

// "m/d/yy" as "m/d/yyyy" with the year expanded; other texts unchanged.
QString expandShortYear(const QString &date)
{
    // The anchors make this match a bare date with exactly two year digits, so a four-digit year
    // is left alone.
    static const QRegularExpression ShortYear(QStringLiteral("^(\\d{1,2}/\\d{1,2}/)(\\d{2})$"));
    const QRegularExpressionMatch match = ShortYear.match(date);
    if (!match.hasMatch())
        return date;
    return match.captured(1) + QString::number(expandTwoDigitYear(match.captured(2).toInt()));
}

QTime parseTime(const QString &text)
{
    // The form without seconds is tried second; its seconds are then 0.
    const QTime withSeconds = QTime::fromString(text, QStringLiteral("H:m:s"));
    return withSeconds.isValid() ? withSeconds : QTime::fromString(text, QStringLiteral("H:m"));
}

// A date in `dateFormat`, optionally followed by a blank and a time.
std::optional<QDateTime> parseDateAndTime(const QStringList &parts, const QString &dateFormat)
{
    const QDate date = QDate::fromString(parts[0], dateFormat);
    // The caller guarantees one or two parts; a date on its own means midnight.
    const QTime time = parts.size() == 2 ? parseTime(parts[1]) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace

QDateTime ParseDateTime(const QString &text)
{
    QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // At most a date and a time are accepted: "1/2/2030 3:04 PM" splits into three parts and gives
    // the zero moment.
    if (parts.isEmpty() || parts.size() > 2)
        return DayCount::toDateTime(DayCount::Zero);
    // Cards report their clock's time of day on its own.
    if (parts.size() == 1 && parts[0].contains(QLatin1Char(':'))) {
        const QTime time = parseTime(parts[0]);
        return time.isValid() ? QDateTime(DayCount::epoch(), time) : DayCount::toDateTime(DayCount::Zero);
    }
    const QString usFormat = QStringLiteral("M/d/yyyy");
    const QString firstFormat = text.contains(QLatin1Char('-')) ? QStringLiteral("yyyy-M-d") : usFormat;
    if (const std::optional<QDateTime> parsed = parseDateAndTime(parts, firstFormat))
        return *parsed;
    // Second attempt, for a US date with a short year. A hyphenated date passes through unchanged,
    // fails the US format as well and ends at the zero moment.
    parts[0] = expandShortYear(parts[0]);
    if (const std::optional<QDateTime> parsed = parseDateAndTime(parts, usFormat))
        return *parsed;
    return DayCount::toDateTime(DayCount::Zero);
}

int GetItalicOverhang(const QString &text, const QFont &font)
{
    if (!font.italic() || text.isEmpty())
        return 0;
    const QChar last = text.back();
    // Characters beyond the first 256 codes, Chinese ones among them, are given no overhang.
    if (last.unicode() > 255)
        return 0;
    // The bearing is negative when the glyph reaches past its advance width: -3 means 3 more
    // pixels are needed to the right.
    const int rightBearing = LedText::metrics(font).rightBearing(last);
    return rightBearing < 0 ? -rightBearing : 0;
}

namespace {

// An image drawn onto a white bitmap of its size, as icons are shown.
QImage onWhite(const QImage &picture)
{
    QImage canvas = LedText::makeImage(picture.width(), picture.height());
    // The fill has to come before the drawing, because transparent parts of the picture let the
    // canvas show through.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    LedText::preparePainter(painter);
    painter.drawImage(0, 0, picture);
    return canvas;
}

std::optional<QImage> readAs(const QByteArray &file, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With a named format only that decoder may try the data; otherwise Qt could go on to guess
    // from the content, as it is meant to for an empty format.
    if (!format.isEmpty())
        reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QImage invalidPicture()
{
    const QString text = QStringLiteral("无效图片");
    const QFont font = LedText::makeFont(QStringLiteral("宋体"), 9);
    const QFontMetrics metrics = LedText::metrics(font);
    // A text's height on a canvas is the font's cell height, whatever the text.
    QImage canvas = LedText::makeImage(metrics.horizontalAdvance(text), metrics.height());
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    LedText::preparePainter(painter);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the ascent as y puts the top of the text at the canvas edge.
    painter.drawText(0, metrics.ascent(), text);
    return canvas;
}

QImage loadPicture(const QString &fileName)
{
    // Read through the descriptor that judged it: a device or a FIFO could
    // be endless or block the reader forever.
    QByteArray file;
    try {
        file = SafeFile::read(fileName, MaxPictureFileSize);
    } catch (const QvError &) {
        return invalidPicture();
    }
    // The suffix decides here because readAs does not tell which format it detected.
    const bool isIcon = QFileInfo(fileName).suffix().toUpper() == QLatin1String("ICO");
    // Detection by content goes first, so a picture with the wrong suffix still loads. The
    // attempts below run only when it fails, each with one fixed decoder, and the first success is
    // returned.
    if (const auto any = readAs(file, {}))
        return isIcon ? onWhite(*any) : *any;
    if (const auto bmp = readAs(file, "bmp"))
        return *bmp;
    if (const auto jpeg = readAs(file, "jpeg"))
        return *jpeg;
    // Data that only the icon decoder accepts is put on white whatever its suffix.
    if (const auto icon = readAs(file, "ico"))
        return onWhite(*icon);
    if (const auto gif = readAs(file, "gif"))
        return *gif;
    return invalidPicture();
}

} // namespace

void LoadPictureToBitmap(const QString &fileName, TLedBitmap &bitmap)
{
    try {
        // loadPicture already answers an unreadable file with the notice image; the catch below is
        // for whatever decoding or painting may still throw.
        bitmap = TLedBitmap(loadPicture(fileName));
    } catch (...) {
        // A picture that cannot be read must never end the caller's work.
        bitmap = TLedBitmap(invalidPicture());
    }
}

// Tells whether a typed key may enter a number field, given the text before the key and the caret
// position. Only the single key is judged, not the resulting text, so a lone "-" can stand while
// the user types on.
bool FilterNumericKey(const QString &text, int caretPosition, QChar key)
{
    constexpr char16_t Backspace = 8;
    const bool atStart = caretPosition == 0;
    const bool hasMinus = text.contains(QLatin1Char('-'));
    // Backspace arrives as a character too and has to pass, or nothing could be deleted.
    if (key.unicode() == Backspace || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return true;
    if (key == QLatin1Char('-'))
        return !hasMinus && atStart;
    // One point at most, and none in front of a minus sign: with the caret at the start of "-5" it
    // would give ".-5".
    if (key == QLatin1Char('.'))
        return !text.contains(QLatin1Char('.')) && (!hasMinus || !atStart);
    return false;
}
