#include "BuildContext.h"
#include "DayCount.h"
#include "MainFormTestSupport.h"
#include "RtfWriter.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "TypeMatrixPickerManager.h"
#include "main.h"
#include "uAnimatorImage.h"
#include "uClockMaker.h"
#include "uClockBinaryMatrixInfo.h"
#include "uDialBinaryMatrixInfo.h"
#include "uDynamicBinaryMatrixInfo.h"
#include "uFlashTextRegionInfo.h"
#include "uHyperTextMatrixInfo.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionImage.h"
#include "uSystemConfigHandler.h"
#include "uTempretureBinaryMatrixInfo.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"
#include "uTimingBinaryMatrixInfo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <set>
#include <ostream>

// The preview shows every region as the sign shows the card data made of it:
// the card's pages (or the parts the card draws a region from) are decoded
// from their words, colour plane by colour plane, and compared with what the
// region's canvas shows, for every region kind on one-, two- and full-colour
// signs, with the project opened in a running window and with it read at
// start as the last project.

namespace {

constexpr QRgb Unlit = qRgb(68, 68, 68);
constexpr int RegionWidth = 96;
constexpr int RegionHeight = 48;
// A Thursday: the clock's week day is a name of the week-day table on the
// card as in the preview. The card has a picture of the hour hand for every
// twelfth minute and of the others for every minute, so that the watch is
// drawn at a moment the card has pictures of.
const QDateTime Moment(QDate(2024, 5, 16), QTime(10, 24, 0));

std::int32_t windowsColor(QRgb rgb)
{
    return qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16;
}

// The colour mode of a sign and two colours its regions are drawn in: one
// that the sign's colour filter or its colour planes change, and another.
struct SignCase
{
    const char *name;
    int colorMode;
    QRgb first;
    QRgb second;
};

enum class Way { Opened, LastAtStart };

struct ColoursCase
{
    SignCase sign;
    Way way;
};

void PrintTo(const ColoursCase &c, std::ostream *out)
{
    *out << c.sign.name << (c.way == Way::Opened ? " opened" : " last at start");
}

const SignCase Signs[] = {
    // Yellow and green light the one plane: red.
    {"OneColour", 0, qRgb(255, 255, 0), qRgb(0, 255, 0)},
    // Near red: red through the sign's threshold of 32, unlit at 28; a
    // region drawn without the filter lights nothing in it.
    {"TwoColours", 1, qRgb(255, 24, 0), qRgb(0, 255, 0)},
    // Dark red: red through the filter, no palette colour without it.
    {"FullColour", 2, qRgb(200, 0, 0), qRgb(0, 0, 255)},
};

// --- the card's side ---------------------------------------------------------

// What the card's words light: plane 0 red, plane 1 green, plane 2 blue,
// unlit where no plane is set. Rows are rounded up to 16 bits; each word
// holds two bytes of the bit stream, the first one low (every model but "M7").
QImage lit(const TUInt16DynArray &words, QSize size, int planes)
{
    const qsizetype rowBits = (size.width() + 15) / 16 * 16;
    EXPECT_EQ(words.size(), planes * size.height() * rowBits / 16) << "words of a " << size.width() << " × "
                                                                   << size.height() << " image";
    const auto bit = [&](qsizetype k) {
        const std::uint16_t word = words.value(k / 16);
        const int byte = (k / 8) % 2 == 0 ? word & 0xFF : word >> 8;
        return (byte >> (7 - k % 8) & 1) != 0;
    };
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int channels[3] = {0, 0, 0};
            bool any = false;
            for (int c = 0; c < planes; ++c) {
                if (bit(c * size.height() * rowBits + y * rowBits + x)) {
                    channels[c] = 255;
                    any = true;
                }
            }
            image.setPixel(x, y, any ? qRgb(channels[0], channels[1], channels[2]) : Unlit);
        }
    }
    return image;
}

MatrixType matrixTypeOf(int kind)
{
    switch (kind) {
    case rtText: return mtText;
    case rtPicture: return mtTeleText;
    case rtClock: return mtClock;
    case rtWatch: return mtDial;
    case rtFlashText: return mtDynamicText;
    case rtTiming: return mtTiming;
    default: return mtTempreture;
    }
}

std::unique_ptr<BinaryMatrixInfo> cardDataOf(TRegionInfo &region, const TMonitorInfo &sign)
{
    const BuildContext build(sign, BuildContext::CardWordOrder);
    TypeMatrixPickerManager picker(build);
    return picker.MakeMatrixInfo(matrixTypeOf(region.Kind), region);
}

template <typename Info>
const Info &as(const std::unique_ptr<BinaryMatrixInfo> &info)
{
    return dynamic_cast<const Info &>(*info);
}

// Draws `picture` at `at`, its unlit pixels left out.
void drawLit(QImage &image, const QImage &picture, QPoint at)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != Unlit && image.rect().contains(at + QPoint(x, y)))
                image.setPixel(at + QPoint(x, y), picture.pixel(x, y));
        }
    }
}

QImage glyphOf(const DateTimeCharactersInfo &table, int index, int planes)
{
    return lit(table.Glyphs.value(index), QSize(table.GlyphWidth, table.GlyphHeight), planes);
}

QImage glyphOf(const DigitalsInfo &table, int index, int planes)
{
    return lit(table.Glyphs.value(index), QSize(table.GlyphWidth, table.GlyphHeight), planes);
}

// The clock as the card draws it at `moment`: the background, and two
// digits of the date and time tables at each place, the week day's name.
QImage clockOnCard(const ClockBinaryMatrixInfo &info, QSize content, int planes, const QDateTime &moment)
{
    QImage image = lit(info.Background, content, planes);
    QPainter painter(&image);
    const auto twoDigits = [&](const DateTimeCharactersInfo &table, int value, std::uint16_t x, std::uint16_t y) {
        painter.drawImage(x, y, glyphOf(table, value / 10, planes));
        painter.drawImage(x + table.GlyphWidth, y, glyphOf(table, value % 10, planes));
    };
    const QDate date = moment.date();
    const QTime time = moment.time();
    const auto &at = info.DatePositions;
    twoDigits(info.DateGlyphs, date.year() / 100, at[0], at[1]);
    twoDigits(info.DateGlyphs, date.year() % 100, at[2], at[3]);
    twoDigits(info.DateGlyphs, date.month(), at[4], at[5]);
    twoDigits(info.DateGlyphs, date.day(), at[6], at[7]);
    const QImage weekDay = glyphOf(info.WeekGlyphs, date.dayOfWeek() % 7, planes);
    painter.drawImage(info.WeekPosition[0], info.WeekPosition[1], weekDay);
    twoDigits(info.TimeGlyphs, time.hour(), info.TimePositions[0], info.TimePositions[1]);
    twoDigits(info.TimeGlyphs, time.minute(), info.TimePositions[2], info.TimePositions[3]);
    twoDigits(info.TimeGlyphs, time.second(), info.TimePositions[4], info.TimePositions[5]);
    return image;
}

// The watch as the card draws it at `time`: the dial, then the hour, minute
// and second hands' pictures of that moment at their places.
QImage watchOnCard(const DialBinaryMatrixInfo &info, QSize content, int planes, QTime time)
{
    QImage image = lit(info.Background, content, planes);
    const auto hand = [&](const QList<RECTANGULARPARADCB> &rects, const TUInt16DynArrays &pages, int index) {
        const RECTANGULARPARADCB &rect = rects.at(index);
        drawLit(image, lit(pages.at(index), QSize(rect.Width, rect.Height), planes), QPoint(rect.X, rect.Y));
    };
    hand(info.HourRects, info.HourPages, time.hour() % 12 * 5 + time.minute() / 12);
    hand(info.MinuteRects, info.MinutePages, time.minute());
    hand(info.SecondRects, info.SecondPages, time.second());
    return image;
}

// Frame `frame` (0-based) of a flash text's script: each element's icon
// where its steps have taken it. A step moves the element, a switch shows the
// step's icon from then on, and the icon 0xFFFF without a switch hides it.
QImage flashTextOnCard(const DynamicBinaryMatrixInfo &info, int frame, QSize content, int planes)
{
    QImage image(content, QImage::Format_RGB32);
    image.fill(Unlit);
    QPainter painter(&image);
    for (qsizetype e = 0; e < info.Elements.size(); ++e) {
        const ELEMENTPARADCB &element = info.Elements.at(e);
        QPoint at(std::int16_t(element.X), std::int16_t(element.Y));
        std::uint16_t shown = element.Icon;
        int played = 0;
        for (const LOCUSPARADCB &locus : info.Loci.value(e)) {
            for (int r = 0; r < std::max<int>(1, locus.RepeatCount) && played < frame; ++r, ++played) {
                at += QPoint(locus.StepX, locus.StepY);
                if (locus.IconSwitch != 0 || locus.Icon == 0xFFFF)
                    shown = locus.Icon;
            }
        }
        if (shown >= info.Icons.size())
            continue;
        const ICOPARADCB &icon = info.Icons.at(shown);
        painter.drawImage(at, lit(info.IconPages.at(shown), QSize(icon.Width, icon.Height), planes));
    }
    return image;
}

// How many pixels light in each colour.
using LitColours = std::map<QRgb, int>;

void countLit(LitColours &colours, const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000;
            if (pixel != Unlit)
                ++colours[pixel];
        }
    }
}

LitColours litColoursOf(const QImage &image)
{
    LitColours colours;
    countLit(colours, image);
    return colours;
}

// The digits `text` writes from a glyph table of "0" … "9", "." and "-".
void countDigits(LitColours &colours, const DigitalsInfo &digits, const QString &text, int planes)
{
    for (const QChar c : text)
        countLit(colours, glyphOf(digits, c == u'.' ? 10 : c == u'-' ? 11 : c.digitValue(), planes));
}

// --- comparing -----------------------------------------------------------------

::testing::AssertionResult sameImage(const QImage &shown, const QImage &card)
{
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = card.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "the preview is " << a.width() << " × " << a.height()
                                             << ", the card's page " << b.width() << " × " << b.height();
    if (litColoursOf(b).empty())
        return ::testing::AssertionFailure() << "the card lights nothing here: there is nothing to compare";
    int differing = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                first = {x, y};
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; at (" << first.x() << ", " << first.y()
                                         << ") the preview shows " << std::hex << a.pixel(first) << ", the card "
                                         << b.pixel(first);
}

::testing::AssertionResult sameColours(const LitColours &shown, const LitColours &card)
{
    if (shown == card)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "lit pixels by colour, preview:";
    for (const auto &[colour, count] : shown)
        failure << " " << std::hex << colour << std::dec << "×" << count;
    failure << "; card:";
    for (const auto &[colour, count] : card)
        failure << " " << std::hex << colour << std::dec << "×" << count;
    return failure;
}

QString richText(QRgb first, QRgb second)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const std::pair<QString, QRgb> runs[] = {{QStringLiteral("AB"), first}, {QStringLiteral("CD"), second}};
    for (const auto &[text, colour] : runs) {
        QTextCharFormat format;
        format.setFont(TestSupport::pinnedFont());
        format.setForeground(QColor(colour));
        cursor.insertText(text, format);
    }
    return RtfWriter::writeText(document);
}

TLedFontRecord pinnedFont(QRgb colour)
{
    TLedFontRecord font;
    font.Name = QString::fromLatin1(TestSupport::PinnedFamily);
    font.Size = 12;
    font.Color = windowsColor(colour);
    return font;
}

TRegionImage *imageOf(const TRegionInfo *region)
{
    return static_cast<TRegionImageCanvas *>(region->Canvas())->image();
}

QImage shownContentOf(const TRegionInfo *region)
{
    return region->Canvas()->contentBitmap().image().copy();
}

} // namespace

class PreviewColoursTest : public MainFormTest, public ::testing::WithParamInterface<ColoursCase>
{
protected:
    void SetUp() override
    {
        TestSupport::expectPinnedFontAvailable();
        MainFormTest::SetUp();
        m_previousClock = ModelClock::Install([] { return Moment; });
    }
    void TearDown() override
    {
        form.reset();
        ModelClock::Install(m_previousClock);
        MainFormTest::TearDown();
    }

    // A project of one display of the case's colour mode whose program holds
    // a region of each kind, side by side, each drawn in the case's colours.
    QString writeProject()
    {
        const SignCase &sign = GetParam().sign;
        writeFile(QStringLiteral("Project/blocks.png"), TestPictures::encode(blocks(sign), "PNG"));
        const QString picture = QDir(projectFolder()).filePath(QStringLiteral("blocks.png"));
        {
            auto maker = makeForm();
            TLedFactory *display = maker->Project().at(0);
            display->MonitorInfo().SetColorMode(std::uint8_t(sign.colorMode));
            maker->AddProgram(true);
            const int kinds[] = {rtText, rtPicture, rtClock, rtWatch, rtFlashText, rtTiming, rtTempreture};
            for (int i = 0; i < int(std::size(kinds)); ++i) {
                TRegionInfo *region = maker->RegionOfNode(maker->AddRegion(kinds[i], true));
                region->BaseInfo().SetWidth(RegionWidth);
                region->BaseInfo().SetHeight(RegionHeight);
                region->BaseInfo().SetX(i * RegionWidth);
                region->BaseInfo().SetY(0);
                drawIn(*region, sign, picture);
            }
            EXPECT_TRUE(maker->SaveProject());
        }
        const QString saved = QDir(projectFolder()).filePath(QStringLiteral("colours.qvp"));
        EXPECT_TRUE(QFile::rename(defaultProject(), saved));
        QFile::remove(QDir(appFolder()).filePath(QStringLiteral("config/configs.xml")));
        return saved;
    }

    // Columns of the first colour, of the second and of black.
    static QImage blocks(const SignCase &sign)
    {
        QImage image(RegionWidth, RegionHeight, QImage::Format_RGB32);
        for (int x = 0; x < RegionWidth; ++x) {
            const QRgb colour = x < RegionWidth / 3       ? sign.first
                                : x < 2 * RegionWidth / 3 ? sign.second
                                                          : qRgb(0, 0, 0);
            for (int y = 0; y < RegionHeight; ++y)
                image.setPixel(x, y, colour);
        }
        return image;
    }

    static void drawIn(TRegionInfo &region, const SignCase &sign, const QString &picture)
    {
        const std::int32_t first = windowsColor(sign.first);
        const std::int32_t second = windowsColor(sign.second);
        switch (region.Kind) {
        case rtText: {
            auto &text = static_cast<TTextRegionInfo &>(region);
            text.SetRtfText(richText(sign.first, sign.second));
            // A border of the flashing family: yellow, green and red dashes.
            text.FlashBorder().SetKind(2);
            text.FlashBorder().SetColorIndex(0);
            text.FlashBorder().SetEnabled(true);
            break;
        }
        case rtPicture:
            static_cast<TPictureRegionInfo &>(region).AddItem(TRtfRegion::Picture, picture, false, true);
            break;
        case rtClock: {
            auto &clock = static_cast<TClockRegionInfo &>(region);
            clock.SetFont(pinnedFont(sign.second));
            clock.SetDateColor(second);
            clock.SetWeekColor(second);
            clock.SetTimeColor(first);
            break;
        }
        case rtWatch: {
            auto &watch = static_cast<TWatchRegionInfo &>(region);
            // The hands in one colour: where they cross, the one drawn
            // last shows, as the card composes them.
            watch.SetHourTick({2, second});
            watch.Set369Tick({2, first});
            watch.SetHourLine({2, second});
            watch.SetMinuteLine({1, second});
            watch.SetSecondLine({1, second});
            break;
        }
        case rtFlashText: {
            auto &flash = static_cast<TFlashTextRegionInfo &>(region);
            flash.SetFont(pinnedFont(sign.second));
            flash.SetText(QStringLiteral("AB"));
            break;
        }
        case rtTiming: {
            auto &timing = static_cast<TTimingRegionInfo &>(region);
            timing.SetFont(pinnedFont(sign.second));
            timing.SetText(QStringLiteral("T"));
            timing.SetEnabledText(1);
            timing.SetTwoLine(1);
            timing.SetShowDay(0);
            timing.SetShowHour(0);
            timing.SetCountMode(0);
            timing.SetDestDateTime(DayCount::fromDateTime(Moment.addSecs(3 * 60 + 5)));
            timing.SetNumberColor(first);
            timing.SetUnitColor(second);
            break;
        }
        default: {
            auto &temperature = static_cast<TTempretureRegionInfo &>(region);
            temperature.SetFont(pinnedFont(sign.second));
            temperature.SetText(QStringLiteral("T"));
            temperature.SetEnabledText(1);
            temperature.SetTwoLine(1);
            temperature.SetNumberColor(first);
            temperature.SetUnitColor(second);
            break;
        }
        }
    }

    // The window showing the project: opened in a window that showed its
    // own new display first, or read at start as the last project.
    void showProject(const QString &fileName)
    {
        if (GetParam().way == Way::Opened) {
            form = makeForm();
            ASSERT_TRUE(form->LoadProject(fileName));
        } else {
            {
                TSystemConfigHandler settings(appFolder());
                ASSERT_TRUE(settings.LoadSettings());
                settings.SetLastProjectFileName(fileName);
            }
            form = makeForm();
        }
        ASSERT_TRUE(m_ui->messages.isEmpty()) << m_ui->messageTexts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(form->Project().count(), 1);
        display = form->Project().at(0);
        ASSERT_EQ(display->Programs().count(), 1);
        program = display->Programs().at(0);
        ASSERT_EQ(program->Regions().count(), 7);
        ASSERT_TRUE(program->Regions().at(0)->IsVisible()) << "the program is shown";
    }

    TRegionInfo *region(int kind) const
    {
        for (TRegionInfo *candidate : program->Regions()) {
            if (candidate->Kind == kind)
                return candidate;
        }
        return nullptr;
    }

    // What the card lights for a timing or temperature region showing
    // `digits`: its background, its strip of unit labels or its unit, and
    // the glyphs of the digits.
    LitColours valueRegionOnCard(int kind, const QString &digits) const
    {
        TRegionInfo *shown = region(kind);
        const auto info = cardDataOf(*shown, display->MonitorInfo());
        if (kind == rtTiming) {
            const auto &card = as<TimingBinaryMatrixInfo>(info);
            return litParts(card, contentOf(shown), lit(card.Strip, QSize(card.StripWidth, card.StripHeight), planes()),
                            digits);
        }
        const auto &card = as<TempretureBinaryMatrixInfo>(info);
        return litParts(card, contentOf(shown), lit(card.UnitImage, QSize(card.UnitWidth, card.UnitHeight), planes()),
                        digits);
    }
    template <typename Info>
    LitColours litParts(const Info &card, QSize content, const QImage &part, const QString &digits) const
    {
        LitColours colours = litColoursOf(lit(card.Background, content, planes()));
        countLit(colours, part);
        countDigits(colours, card.Digits, digits, planes());
        return colours;
    }

    int planes() const { return GetParam().sign.colorMode + 1; }
    QSize contentOf(const TRegionInfo *shown) const { return shown->GetContentRect().GetSize(); }

    std::unique_ptr<TMainForm> form;
    TLedFactory *display = nullptr;
    TProgramInfo *program = nullptr;

private:
    ModelClock::Source m_previousClock;
};

TEST_P(PreviewColoursTest, EveryRegionStillAndPlayingShowsTheColoursTheSignLightsForItsCardData)
{
    const QString fileName = writeProject();
    showProject(fileName);
    if (HasFatalFailure())
        return;
    const TMonitorInfo &sign = display->MonitorInfo();
    ASSERT_EQ(sign.ColorMode(), GetParam().sign.colorMode);

    {
        SCOPED_TRACE("text");
        TRegionInfo *text = region(rtText);
        const auto info = cardDataOf(*text, sign);
        const auto &pages = as<HyperTextMatrixInfo>(info).Pages;
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(sameImage(shownContentOf(text), lit(pages.at(0).Words(), contentOf(text), planes())));
        const TLedBitmapDynArray &sides = imageOf(text)->BorderImages();
        ASSERT_EQ(sides.size(), 4);
        ASSERT_EQ(info->BorderPages.size(), 4);
        for (int side = 0; side < 4; ++side) {
            const QImage onCard = lit(info->BorderPages.at(side), sides.at(side).size(), planes());
            EXPECT_TRUE(sameImage(sides.at(side).image(), onCard)) << "border side " << side;
        }
    }
    {
        SCOPED_TRACE("picture");
        TRegionInfo *picture = region(rtPicture);
        const auto info = cardDataOf(*picture, sign);
        const auto &pages = as<HyperTextMatrixInfo>(info).Pages;
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(sameImage(shownContentOf(picture), lit(pages.at(0).Words(), contentOf(picture), planes())));
    }
    {
        SCOPED_TRACE("clock");
        TRegionInfo *clock = region(rtClock);
        const auto info = cardDataOf(*clock, sign);
        EXPECT_TRUE(sameImage(shownContentOf(clock),
                              clockOnCard(as<ClockBinaryMatrixInfo>(info), contentOf(clock), planes(), Moment)));
    }
    {
        SCOPED_TRACE("watch");
        TRegionInfo *watch = region(rtWatch);
        const auto info = cardDataOf(*watch, sign);
        EXPECT_TRUE(sameImage(shownContentOf(watch),
                              watchOnCard(as<DialBinaryMatrixInfo>(info), contentOf(watch), planes(), Moment.time())));
    }
    // The card writes these values' digits where it measures them itself:
    // the pixels lit in each colour are compared.
    const struct
    {
        const char *name;
        int kind;
        const char *digits;
    } valueRegions[] = {{"timing", rtTiming, "0305"}, {"temperature", rtTempreture, "20.0"}};
    for (const auto &value : valueRegions) {
        SCOPED_TRACE(value.name);
        EXPECT_TRUE(sameColours(litColoursOf(shownContentOf(region(value.kind))),
                                valueRegionOnCard(value.kind, QString::fromLatin1(value.digits))));
    }

    // While the preview plays, the entry effect moves the pixels the sign
    // shows, and a flash text plays its card script.
    TRegionInfo *text = region(rtText);
    const QSize area = contentOf(text);
    const auto textInfo = cardDataOf(*text, sign);
    QImage entering(area, QImage::Format_RGB32);
    entering.fill(Unlit);
    const QImage page = lit(as<HyperTextMatrixInfo>(textInfo).Pages.at(0).Words(), area, planes());
    QPainter(&entering).drawImage(area.width() - 2, 0, page);
    TRegionInfo *flash = region(rtFlashText);
    const auto flashInfo = cardDataOf(*flash, sign);
    const auto &script = as<DynamicBinaryMatrixInfo>(flashInfo);
    ASSERT_GT(script.FrameCount, 1);

    form->ActionPreview->trigger();
    ASSERT_TRUE(imageOf(text)->Playing());
    text->Animator().TimerTick();
    flash->Animator().TimerTick();
    EXPECT_TRUE(sameImage(shownContentOf(text), entering)) << "the page moving in";
    // The immediate entry starts with the script's first frame, as the sign does.
    const QImage firstFrame = flashTextOnCard(script, 0, contentOf(flash), planes());
    EXPECT_TRUE(sameImage(shownContentOf(flash), firstFrame)) << "the flash text's first frame";
    form->ActionPreview->trigger();
}

INSTANTIATE_TEST_SUITE_P(Signs, PreviewColoursTest,
                         ::testing::Values(ColoursCase{Signs[0], Way::Opened}, ColoursCase{Signs[0], Way::LastAtStart},
                                           ColoursCase{Signs[1], Way::Opened}, ColoursCase{Signs[1], Way::LastAtStart},
                                           ColoursCase{Signs[2], Way::Opened}, ColoursCase{Signs[2], Way::LastAtStart}),
                         [](const auto &info) {
                             return std::string(info.param.sign.name)
                                 + (info.param.way == Way::Opened ? "Opened" : "LastAtStart");
                         });

namespace {

std::set<QRgb> litColourSet(const QImage &image)
{
    std::set<QRgb> colours;
    for (const auto &[colour, count] : litColoursOf(image))
        colours.insert(colour);
    return colours;
}

} // namespace

// Every change of the sign's colours draws the preview again in them.
TEST_F(MainFormWithProgramTest, ChangingTheSignsColoursDrawsThePreviewAgain)
{
    TestSupport::expectPinnedFontAvailable();
    TMonitorInfo &sign = form->Project().at(0)->MonitorInfo();
    ASSERT_EQ(sign.ColorMode(), 0);
    auto *text = static_cast<TTextRegionInfo *>(form->RegionOfNode(form->AddRegion(rtText, true)));
    const QRgb yellow = qRgb(255, 255, 0), red = qRgb(255, 0, 0), nearRed = qRgb(255, 24, 0);
    text->SetRtfText(richText(yellow, nearRed));
    EXPECT_EQ(litColourSet(shownContentOf(text)), (std::set<QRgb>{red})) << "one colour";

    const struct
    {
        const char *change;
        std::function<void()> apply;
        std::set<QRgb> shown;
    } steps[] = {
        {"two colours", [&] { sign.SetColorMode(1); }, {yellow, red}},
        {"a threshold of 20", [&] { sign.SetThreshold(20); }, {yellow}},
        // Without the filter the near red lights the red plane alone.
        {"32 grey levels", [&] { sign.SetGreyLevel(1); }, {yellow, red}},
    };
    for (const auto &step : steps) {
        step.apply();
        EXPECT_EQ(litColourSet(shownContentOf(text)), step.shown) << step.change;
    }
}

// A clock in a proportional font, whose week-day names differ in width: the
// card keeps a cell as wide as the widest name for the week day, so that the
// data is the same on every day and no name runs into the next part; the
// preview shows every part where the card writes it, side by side and stacked,
// on a day whose name is not the widest.
TEST(ClockPreviewTest, AClockInAProportionalFontShowsItsPartsWhereTheCardWritesThem)
{
    TLedFontRecord font = pinnedFont(qRgb(255, 0, 0));
    font.Name = QStringLiteral("Arial");
    font.Size = 11;
    ASSERT_NE(ClockMaker::MeasureText(QStringLiteral("Sun"), font).width(),
              ClockMaker::MeasureText(QStringLiteral("Wed."), font).width());
    const TMonitorInfo sign;
    const QDateTime moments[] = {Moment, QDateTime(QDate(2024, 5, 19), QTime(7, 8, 9))}; // a Thursday, a Sunday
    for (const QDateTime &moment : moments) {
        // The model's "now" until the end of the loop's body, however it ends.
        const struct RestoredClock
        {
            ModelClock::Source previous;
            ~RestoredClock() { ModelClock::Install(previous); }
        } restored{ModelClock::Install([moment] { return moment; })};
        for (const int weekFormat : {0, 1, 2}) {
            for (const int multiLine : {0, 1}) {
                SCOPED_TRACE(QStringLiteral("%1, week format %2, %3")
                                 .arg(moment.toString(Qt::ISODate))
                                 .arg(weekFormat)
                                 .arg(multiLine == 1 ? "stacked" : "side by side")
                                 .toStdString());
                TRegionBaseInfo place;
                place.SetX(0);
                place.SetY(0);
                place.SetWidth(240);
                place.SetHeight(64);
                TClockRegionInfo clock(nullptr, &place, nullptr, 256, 128);
                clock.SetFont(font);
                clock.SetWeekFormat(std::uint8_t(weekFormat));
                clock.SetMultiLine(std::uint8_t(multiLine));
                clock.SetFieldSpace(3);
                const QSize content = clock.GetContentRect().GetSize();
                TLedBitmap preview(content.width(), content.height());
                clock.DrawContent(preview);
                const auto info = cardDataOf(clock, sign);
                EXPECT_TRUE(sameImage(preview.image(), clockOnCard(as<ClockBinaryMatrixInfo>(info), content, 1, moment)));
            }
        }
    }
}
