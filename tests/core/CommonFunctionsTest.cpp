/*
 * Checks the free helper functions for numbers, bytes, text, dates, fonts, message boxes and
 * picture loading, mainly by feeding them tables of inputs with written-out results. The message
 * box tests swap the installed UiServices for a recording one, call a box function and then read
 * what was recorded; the fixture puts the former service back after each test. The picture tests
 * write real or broken files into a temporary directory, load them and look at pixels. Bad input
 * is handled in two ways here: number conversions throw QvError, while dates and pictures give a
 * fixed fallback result.
 */
#include "uCommonFunctions.h"
#include "uCommonHelper.h"

#include "DayCount.h"
#include "LedText.h"
#include "QvError.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>


TEST(TruncToInt64, TruncatesTowardZero)
{
    const struct
    {
        double value;
        // The last row is exactly -2^63, the lowest 64-bit integer. It must still convert, so a
        // range check has to include this end.
        std::int64_t expected;
    } cases[] = {{2.7, 2}, {-2.7, -2}, {-0.5, 0}, {1e10, 10000000000}, {-9223372036854775808.0, INT64_MIN}};
    for (const auto &c : cases)
        EXPECT_EQ(TruncToInt64(c.value), c.expected) << c.value;
}

TEST(TruncToInt64, RefusesValuesWithoutAnInteger)
{
    // 9223372036854775808.0 is 2^63, one more than the largest 64-bit integer. Casting such a
    // value, a NaN or an infinity is undefined behaviour in C++, so it has to be refused before
    // the cast.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, 9223372036854775808.0, -1e19})
        EXPECT_THROW(TruncToInt64(value), QvError) << value;
}

TEST(CopyBytes, CopiesOverlappingAreas)
{
    char data[] = "abcdef";
    // Source and target overlap by three bytes. A simple forward loop would read bytes it had
    // already overwritten and give "aaaaaf"; the right result moves "abcd" along by one and leaves
    // the final f.
    CopyBytes(data + 1, data, 4);
    EXPECT_STREQ(data, "aabcdf");
    FillBytes(data, 'x', 2);
    EXPECT_STREQ(data, "xxbcdf");
}

struct SplitCase
{
    QString text;
    bool skipEmpty;
    QStringList expected;
};

TEST(SplitToStringList, KeepsTheLastPieceAlways)
{
    // skipEmpty drops empty pieces at the start and in the middle, but not the one after the last
    // separator: "a." gives "a" and an empty piece, while ".a" gives just "a". An empty text gives
    // no pieces at all, even when empty ones are kept.
    const SplitCase cases[] = {
        {QStringLiteral("a..b"), true, {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a..b"), false, {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a."), true, {QStringLiteral("a"), QString()}},
        {QStringLiteral(".a"), true, {QStringLiteral("a")}},
        {QStringLiteral("abc"), true, {QStringLiteral("abc")}},
        {QString(), false, {}},
    };
    for (const SplitCase &c : cases) {
        EXPECT_EQ(SplitToStringList(c.text, QLatin1Char('.'), c.skipEmpty), c.expected) << c.text.toStdString();
        // Both functions run on the same rows, so they must agree on these rules.
        EXPECT_EQ(SplitToArray(c.text, QLatin1Char('.'), c.skipEmpty), c.expected) << c.text.toStdString();
    }
}

TEST(PosOfAnyChar, FindsTheFirstListedCharacterNotTheEarliest)
{
    // Positions count from 1, and 0 means not found. The order of the second argument decides:
    // with ",;" the comma at position 4 wins although the semicolon comes earlier, and with ";,"
    // the result is 2.
    EXPECT_EQ(PosOfAnyChar(QStringLiteral("a;b,c"), QStringLiteral(",;")), 4);
    EXPECT_EQ(PosOfAnyChar(QStringLiteral("a;b,c"), QStringLiteral(";,")), 2);
    EXPECT_EQ(PosOfAnyChar(QStringLiteral("abc"), QStringLiteral(",;")), 0);
}

TEST(CommonHelper, SplitsCommandTexts)
{
    // The doubled comma leaves no empty piece, but the trailing one does, by the same rule as
    // SplitToStringList with skipEmpty.
    EXPECT_EQ(CommonHelper::SplitByComma(QStringLiteral("P1,,W2,")),
              (QStringList{QStringLiteral("P1"), QStringLiteral("W2"), QString()}));
    // A double dash is an empty piece that gets dropped, not a minus sign, so the last part is "1"
    // and not "-1".
    EXPECT_EQ(CommonHelper::SplitByDash(QStringLiteral("08-30--1")),
              (QStringList{QStringLiteral("08"), QStringLiteral("30"), QStringLiteral("1")}));
    EXPECT_EQ(CommonHelper::SplitByChars(QStringLiteral("a;b;;c"), ";"),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(CommonHelper::SplitByComma(QString()).isEmpty());
}

TEST(CommonHelper, PowersOfTwoAreTheThirteenFlags)
{
    const auto powers = CommonHelper::GetPowersOfTwo();
    EXPECT_EQ(powers.front(), 2);
    EXPECT_EQ(powers.back(), 8192);
    unsigned mask = 0;
    for (std::uint16_t p : powers)
        mask |= p;
    // Bits 1 to 13 are set and bit 0 is not: 2 + 4 + ... + 8192 = 16382 = 0x3FFE. Together with
    // the two end checks, this shows that no power in between is missing.
    EXPECT_EQ(mask, 0x3FFEu);
}

TEST(PadRight, PadsOnlyShorterTexts)
{
    EXPECT_EQ(PadRight(QStringLiteral("7"), 3, QLatin1Char('0')), QStringLiteral("700"));
    // A text longer than the width comes back whole, so callers cannot rely on the result having
    // exactly the given length.
    EXPECT_EQ(PadRight(QStringLiteral("1234"), 3, QLatin1Char('0')), QStringLiteral("1234"));
}

TEST(CutAtNull, CutsAtTheFirstZero)
{
    // A QString counts a zero character as part of its length, so this text has five characters
    // and would keep "cd" without the cut.
    EXPECT_EQ(CutAtNull(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), QStringLiteral("ab"));
    EXPECT_EQ(CutAtNull(QStringLiteral("abc")), QStringLiteral("abc"));
}

// A text that cannot be read gives DayCount::Zero, not an invalid QDateTime or an exception. A
// time on its own is placed on 1899-12-30, the same day as zero, so a caller cannot tell
// "00:00:00" from a failure by the value alone. Two-digit years fall in the 2000s here: 12 is
// 2012, and 00 is 2000, a leap year, which makes 02/29 valid.
TEST(ParseDateTime, ReadsTheDocumentedFormats)
{
    const QDateTime expected(QDate(2012, 9, 20), QTime(13, 5, 0));
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2012-09-20 13:05:00", expected},
        {"09/20/2012 13:05:00", expected},
        {"09/20/12 13:05:00", expected},
        {"2012-9-20 13:05", expected},
        {"2012-09-20", QDateTime(QDate(2012, 9, 20), QTime(0, 0))},
        {"02/29/00 01:02:03", QDateTime(QDate(2000, 2, 29), QTime(1, 2, 3))},
        {"abc", DayCount::toDateTime(DayCount::Zero)},
        {"2012-13-01 00:00:00", DayCount::toDateTime(DayCount::Zero)},
        {"2012-09-20 25:00:00", DayCount::toDateTime(DayCount::Zero)},
        {"", DayCount::toDateTime(DayCount::Zero)},
        {"10:20:30", QDateTime(QDate(1899, 12, 30), QTime(10, 20, 30))},
        {"8:5", QDateTime(QDate(1899, 12, 30), QTime(8, 5, 0))},
        {"25:00:00", DayCount::toDateTime(DayCount::Zero)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseDateTime(QString::fromUtf8(c.text)), c.expected) << c.text;
    // The failing rows take their expected value from DayCount itself. This line writes the day
    // out, so a shifted base date would be noticed.
    EXPECT_EQ(ParseDateTime(QStringLiteral("x")).date(), QDate(1899, 12, 30));
}

TEST(StrToInt, ReadsDecimalNumbersAndRaisesTheConversionErrorOtherwise)
{
    EXPECT_EQ(StrToInt(QStringLiteral("-42")), -42);
    EXPECT_EQ(StrToInt(QStringLiteral(" 7 ")), 7);
    // 4294967296 is 2^32, which does not fit in 32 bits, so a conversion that passes through int
    // fails here.
    EXPECT_EQ(StrToInt64(QStringLiteral("4294967296")), 4294967296LL);
    // 2147483648 is one more than the largest 32-bit int, so it must raise an error and not wrap
    // to a negative number. Hex notation, fractions and trailing letters are refused too, although
    // outer spaces are accepted.
    for (const char *bad : {"", "x1", "1x", "0x10", "2147483648", "1.5"}) {
        try {
            StrToInt(QString::fromLatin1(bad));
            // Reached only if StrToInt returns. ADD_FAILURE records the failure and lets the loop
            // go on to the remaining texts.
            ADD_FAILURE() << "no error for '" << bad << "'";
        } catch (const QvError &error) {
            // The message must quote the rejected text, so the user can see which input was wrong.
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(bad))) << error.what();
        }
    }
    EXPECT_THROW(StrToInt64(QStringLiteral("9223372036854775808")), QvError);
}

TEST(FilterNumericKey, AcceptsOnlyWellPlacedSignsAndPoints)
{
    // The key is judged by what the text would become at the caret. A minus is accepted at caret 0
    // if there is none yet. A point is accepted once and not in front of the minus: in "-5" it is
    // refused at caret 0, which would give ".-5", and accepted at caret 2, which gives "-5.". Key
    // 8 is the backspace character and must pass, or the user could not delete.
    const struct
    {
        const char *text;
        int caret;
        char16_t key;
        bool accepted;
    } cases[] = {
        {"12", 2, u'5', true},   {"12", 1, 8, true},      {"", 0, u'-', true},    {"5", 0, u'-', true},
        {"5", 2, u'-', false},   {"-5", 0, u'-', false},  {"5", 1, u'.', true},   {"5.1", 1, u'.', false},
        {"-5", 0, u'.', false},  {"-5", 2, u'.', true},   {"5", 1, u'a', false},  {"5", 1, u' ', false},
    };
    // The key is printed as a number because backspace has no visible form.
    for (const auto &c : cases)
        EXPECT_EQ(FilterNumericKey(QString::fromUtf8(c.text), c.caret, QChar(c.key)), c.accepted)
            << c.text << " caret " << c.caret << " key " << int(c.key);
}

TEST(GetItalicOverhang, IsZeroForUprightFontsEmptyTextsAndWideCharacters)
{
    QFont upright = LedText::makeFont(QStringLiteral("Times New Roman"), 36);
    EXPECT_EQ(GetItalicOverhang(QStringLiteral("f"), upright), 0);
    QFont italic = LedText::makeFont(QStringLiteral("Times New Roman"), 36, false, true);
    EXPECT_EQ(GetItalicOverhang(QString(), italic), 0);
    // The last character is what counts, and a wide one gives 0 even though an italic f stands
    // before it.
    EXPECT_EQ(GetItalicOverhang(QStringLiteral("f中"), italic), 0);
}

TEST(GetItalicOverhang, IsTheOverhangOfTheLastCharacter)
{
    QFont italic = LedText::makeFont(QStringLiteral("Times New Roman"), 36, false, true);
    // The overhang depends on the glyphs of the font in use. If the requested family resolves to
    // anything else, the test stops here instead of failing later with a puzzling number.
    ASSERT_EQ(LedText::actualFamily(italic), QStringLiteral("Liberation Serif"));
    const int overhang = GetItalicOverhang(QStringLiteral("xf"), italic);
    EXPECT_GT(overhang, 0) << "an italic f reaches right of its advance";
    // Qt reports a negative right bearing when a glyph reaches past its advance, so the overhang
    // is that value with its sign turned.
    EXPECT_EQ(overhang, -LedText::metrics(italic).rightBearing(QLatin1Char('f')));
    EXPECT_LT(GetItalicOverhang(QStringLiteral("fx"), italic), overhang) << "only the last character counts";
}

namespace {

// Stands in for the real dialogs, so tests run without a window and without waiting for a user.
// Messages and questions are recorded in call order; the file and colour dialogs return empty
// values and leave no record.
class RecordingUi : public UiServices
{
public:
    struct Call
    {
        Icon icon;
        QString text;
        QString caption;
        bool defaultYes;
    };
    QList<Call> calls;
    // Returned for every question until a test changes it.
    Answer answer = No;

    void showMessage(QObject *, Icon icon, const QString &text, const QString &caption) override
    {
        // A plain message has no default button, so false is merely a filler here; defaultYes has
        // meaning for questions alone.
        calls.append({icon, text, caption, false});
    }
    Answer askYesNo(QObject *, const QString &text, const QString &caption, bool defaultYes) override
    {
        calls.append({Icon::Question, text, caption, defaultYes});
        return answer;
    }
    QString getOpenFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QStringList getOpenFileNames(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QColor getColor(QObject *, const QColor &) override { return {}; }
};

class MessageBoxes : public ::testing::Test
{
protected:
    // install returns the service that was active before. It has to be kept and put back in
    // TearDown, or later tests would go on talking to this recorder.
    void SetUp() override { previous = UiServices::install(ui); }
    void TearDown() override { UiServices::install(previous); }

    // gtest creates a new fixture object for each test, so the call list starts empty every time.
    std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
    std::shared_ptr<UiServices> previous;
};

} // namespace

TEST_F(MessageBoxes, ShowTheirIconAndTexts)
{
    ShowWarningBox(nullptr, QStringLiteral("w"), QStringLiteral("c1"));
    ShowErrorBox(nullptr, QStringLiteral("e"), QStringLiteral("c2"));
    ShowInformationBox(nullptr, QStringLiteral("i"), QStringLiteral("c3"));
    // An ASSERT, because the lines below index the list and must not run if a call is missing.
    ASSERT_EQ(ui->calls.size(), 3);
    EXPECT_EQ(ui->calls[0].icon, UiServices::Icon::Warning);
    EXPECT_EQ(ui->calls[1].icon, UiServices::Icon::Error);
    EXPECT_EQ(ui->calls[2].icon, UiServices::Icon::Information);
    EXPECT_EQ(ui->calls[1].text, QStringLiteral("e"));
    EXPECT_EQ(ui->calls[2].caption, QStringLiteral("c3"));
}

TEST_F(MessageBoxes, QuestionsAnswerSixOrSevenWithTheRightDefault)
{
    ui->answer = UiServices::Yes;
    // Yes comes back as 6 and No as 7, so callers must compare with these numbers and not treat
    // the result as a bool: both are non-zero.
    EXPECT_EQ(ShowYesNoBox(nullptr, QStringLiteral("q"), QStringLiteral("c")), 6);
    ui->answer = UiServices::No;
    EXPECT_EQ(ShowYesNoBoxWithDefault(nullptr, QStringLiteral("q"), QStringLiteral("c"), true), 7);
    ASSERT_EQ(ui->calls.size(), 2);
    // ShowYesNoBox proposes No, while the other function passes on the default it was given.
    EXPECT_FALSE(ui->calls[0].defaultYes);
    EXPECT_TRUE(ui->calls[1].defaultYes);
}

class LoadPicture : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A small picture with one fully transparent pixel at (1, 1), which shows whether a load kept
    // the transparency or painted over it.
    static QImage sample()
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(qRgb(10, 200, 30));
        image.setPixel(1, 1, qRgba(0, 0, 0, 0));
        return image;
    }

    // Recognises the replacement picture shown when a load fails. The expected size comes from the
    // font's own metrics, so it follows whichever font is installed.
    static void expectInvalidPicture(const TLedBitmap &bitmap)
    {
        const QFontMetrics metrics = LedText::metrics(LedText::makeFont(QStringLiteral("宋体"), 9));
        EXPECT_EQ(bitmap.size(), QSize(metrics.horizontalAdvance(QStringLiteral("无效图片")), metrics.height()));
        // The size alone would also fit a blank bitmap, so at least one pure black pixel is
        // required.
        bool hasInk = false;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                hasInk |= bitmap.pixelArgb(x, y) == 0xFF000000u;
        EXPECT_TRUE(hasInk) << "the text is drawn";
    }

    // Created anew for each test and deleted with its contents when the fixture goes away, so file
    // names cannot clash between tests.
    QTemporaryDir dir;
};

TEST_F(LoadPicture, ReadsAnyFormatWhateverTheExtension)
{
    // PNG data under a .bmp name: the loader has to go by the content, because a choice made by
    // extension would fail here.
    ASSERT_TRUE(sample().save(path("picture.bmp"), "PNG"));
    TLedBitmap bitmap;
    LoadPictureToBitmap(path("picture.bmp"), bitmap);
    ASSERT_EQ(bitmap.size(), QSize(4, 3));
    // The fill colour (10, 200, 30) in hex is 0A, C8, 1E.
    EXPECT_EQ(bitmap.pixelArgb(0, 0), 0xFF0AC81Eu);
    EXPECT_EQ(qAlpha(bitmap.pixelArgb(1, 1)), 0) << "a picture keeps its transparency";
}

TEST_F(LoadPicture, DrawsIconsOntoWhite)
{
    ASSERT_TRUE(sample().save(path("icon.ico"), "ICO"));
    TLedBitmap bitmap;
    LoadPictureToBitmap(path("icon.ico"), bitmap);
    ASSERT_EQ(bitmap.size(), QSize(4, 3));
    EXPECT_FALSE(bitmap.hasAlpha());
    EXPECT_EQ(bitmap.pixelArgb(0, 0), 0xFF0AC81Eu);
    // The transparent pixel shows the white background, and the bitmap has no alpha left, unlike
    // the PNG case above.
    EXPECT_EQ(bitmap.pixelArgb(1, 1), 0xFFFFFFFFu);
}

TEST_F(LoadPicture, ShowsInvalidPictureForUnreadableOrMissingFiles)
{
    QFile garbage(path("broken.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    // Starts with a size of its own, so the check also shows that a failed load replaces the old
    // content instead of leaving it.
    TLedBitmap bitmap(2, 2);
    LoadPictureToBitmap(path("broken.png"), bitmap);
    expectInvalidPicture(bitmap);

    TLedBitmap missing;
    LoadPictureToBitmap(path("missing.jpg"), missing);
    expectInvalidPicture(missing);
}

TEST_F(LoadPicture, ShowsInvalidPictureForDevicesFifosAndOversizedFiles)
{
    // Opening a FIFO for reading normally blocks until someone writes to it, so a loader that
    // simply opened this path would hang.
    ASSERT_TRUE(TestSupport::makeFifo(path("fifo.bmp")));
    // The link leads to a device that never ends, so reading until the end of the file would not
    // finish. The type check therefore has to look at the link's target.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.bmp")));
    // A real picture with zeros after it: refused for its size alone (sparse, it takes no room).
    ASSERT_TRUE(sample().save(path("huge.bmp"), "BMP"));
    // One byte over the limit is enough to be refused, which pins the upper side of
    // MaxPictureFileSize.
    ASSERT_TRUE(QFile::resize(path("huge.bmp"), MaxPictureFileSize + 1));
    for (const char *name : {"fifo.bmp", "zero.bmp", "huge.bmp"}) {
        TLedBitmap bitmap;
        LoadPictureToBitmap(path(name), bitmap);
        expectInvalidPicture(bitmap);
    }
}
