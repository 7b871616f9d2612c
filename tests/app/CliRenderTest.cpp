#include "CliTestSupport.h"
#include "DayCount.h"
#include "RichTextBudget.h"
#include "TallText.h"
#include "TestPictures.h"
#include "uFlashTextRegionInfo.h"
#include "uModelClock.h"
#include "uPictureRegionInfo.h"
#include "uTempretureRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QFile>
#include <QImage>
#include <QMap>

#include <array>

// quorvel-cli render against the card files the export writes: every picture
// is compared, LED for LED, with what a reader of the files' own bytes finds
// in them. The reader below knows the file format and nothing of the render.
namespace {

using namespace CliTest;

// --- a reader of the exported files ------------------------------------------

struct WordForm
{
    int colors = 1;
    int greyLevels = 0;
    // Model "M7": one byte per grey sample, and the first byte of a pair is
    // the high byte of its word.
    bool byteSamples = false;
};

int le16(const QByteArray &file, qsizetype at)
{
    return std::uint8_t(file.at(at)) | std::uint8_t(file.at(at + 1)) << 8;
}

quint32 le32(const QByteArray &file, qsizetype at)
{
    return quint32(le16(file, at)) | quint32(le16(file, at + 2)) << 16;
}

// Words of an image stored little-endian ("ALL.rcx") at `at`.
struct Words
{
    const QByteArray &file;
    qsizetype at;
    int width;
    int height;
    const WordForm &form;

    int sampleBits() const { return form.greyLevels == 32 ? 5 : form.greyLevels == 256 ? 8 : 1; }
    // Byte b of the packed bit stream.
    int streamByte(qsizetype b) const
    {
        return std::uint8_t(file.at(at + (form.byteSamples ? (b ^ 1) : b)));
    }
    int streamBit(qsizetype n) const { return streamByte(n / 8) >> (7 - n % 8) & 1; }
    int level(int x, int y, int plane) const
    {
        const qsizetype rowBits = (width + 15) / 16 * 16;
        const qsizetype index = plane * rowBits * height + y * rowBits + x;
        if (form.greyLevels == 0)
            return streamBit(index);
        if (form.byteSamples)
            return streamByte(index) >> (8 - sampleBits());
        int level = 0;
        for (int k = 0; k < sampleBits(); ++k)
            level |= streamBit(index + k * rowBits * height * form.colors) << k;
        return level;
    }
    qsizetype byteSize() const
    {
        const int bits = form.greyLevels == 0 ? 1 : form.byteSamples ? 8 : sampleBits();
        return qsizetype((width + 15) / 16 * 16) * height * form.colors * bits / 8;
    }
    QImage picture() const
    {
        QImage image(width, height, QImage::Format_RGB32);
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

QImage wordsPicture(const QByteArray &file, qsizetype at, QSize size, const WordForm &form)
{
    return Words{file, at, size.width(), size.height(), form}.picture();
}

// Lit LEDs of `part` over `target`.
void lay(QImage &target, const QImage &part, QPoint at)
{
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (target.rect().contains(p) && (part.pixel(x, y) & 0xFFFFFF) != 0)
                target.setPixel(p, part.pixel(x, y));
        }
    }
}

QMap<QString, QByteArray> containerMembers(const QByteArray &container)
{
    QMap<QString, qsizetype> offsets;
    const int count = le16(container, 10);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 20 * qsizetype(i);
        offsets.insert(QString::fromLatin1(container.mid(entry + 4, 16).constData()), le32(container, entry));
    }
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

FileBorder borderAt(const QByteArray &file, qsizetype record, const WordForm &form)
{
    FileBorder border;
    const int length = std::uint8_t(file.at(record + 4));
    if (file.at(record + 7) == 0)
        return border;
    border.thickness = std::uint8_t(file.at(record + 5));
    qsizetype at = le32(file, record);
    for (int side = 0; side < 4; ++side) {
        const QSize size = side < 2 ? QSize(length, border.thickness) : QSize(border.thickness, length);
        border.sides[side] = wordsPicture(file, at, size, form);
        at += Words{file, at, size.width(), size.height(), form}.byteSize();
    }
    return border;
}

QImage framed(const QImage &content, const FileBorder &border)
{
    const int t = border.thickness;
    QImage region(content.width() + 2 * t, content.height() + 2 * t, QImage::Format_RGB32);
    region.fill(Qt::black);
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x)
            region.setPixel(x + t, y + t, content.pixel(x, y));
    if (t == 0)
        return region;
    const int w = region.width();
    const int h = region.height();
    const QRect sides[4] = {{0, 0, w, t}, {0, h - t, w, t}, {0, t, t, h - 2 * t}, {w - t, t, t, h - 2 * t}};
    for (int side = 0; side < 4; ++side) {
        const QImage &strip = border.sides[side];
        for (int y = sides[side].top(); y <= sides[side].bottom(); ++y)
            for (int x = sides[side].left(); x <= sides[side].right(); ++x)
                region.setPixel(x, y, strip.pixel((x - sides[side].left()) % strip.width(),
                                                  (y - sides[side].top()) % strip.height()));
    }
    return region;
}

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
        return rect().size() - QSize(2 * border.thickness, 2 * border.thickness);
    }
    QImage words(qsizetype at, QSize size) const { return wordsPicture(file, at, size, form); }
    // Glyph `index` of a table of `box`-sized glyphs at `at`.
    QImage glyph(qsizetype at, QSize box, int index) const
    {
        return words(at + index * Words{file, 0, box.width(), box.height(), form}.byteSize(), box);
    }
    void digits(QImage &content, qsizetype glyphs, QSize box, QPoint at, const QString &number) const
    {
        for (int i = 0; i < number.size(); ++i)
            lay(content, glyph(glyphs, box, number.at(i).digitValue()), at + QPoint(i * box.width(), 0));
    }
    QDateTime shifted(qsizetype delta) const
    {
        const qint64 seconds = (std::uint8_t(file.at(delta + 1)) * 60 + std::uint8_t(file.at(delta + 2))) * 60;
        return moment.addSecs(file.at(delta) == 1 ? seconds : -seconds);
    }
};

QSize box(const QByteArray &file, qsizetype at)
{
    return QSize(std::uint8_t(file.at(at)), std::uint8_t(file.at(at + 1)));
}

QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The body starts at byte 10; the offsets below are the file's.
QList<QImage> expectedPages(const RegionFile &r)
{
    const QByteArray &f = r.file;
    switch (r.type()) {
    case 1: {
        const FileBorder border = r.border(24);
        QList<QImage> pages;
        for (int i = 0; i < le16(f, 32); ++i)
            pages << framed(r.words(le32(f, le32(f, 20) + 12 * i), r.content(border)), border);
        return pages;
    }
    case 2: {
        const FileBorder border = r.border(24);
        QImage content = r.words(le32(f, 20), r.content(border));
        const QDateTime t = r.shifted(36);
        const int flags = le16(f, 42);
        if ((flags & 61440) == 61440) {
            const int values[4] = {t.date().year() / 100, t.date().year() % 100, t.date().month(), t.date().day()};
            for (int i = 0; i < 4; ++i)
                r.digits(content, le32(f, 64), box(f, 44), QPoint(le16(f, 48 + 4 * i), le16(f, 50 + 4 * i)), two(values[i]));
        }
        if (flags & 2048)
            lay(content, r.glyph(le32(f, 76), box(f, 68), t.date().dayOfWeek() % 7), QPoint(le16(f, 72), le16(f, 74)));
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
        qint64 left = std::abs(QDateTime(r.moment.date(), r.moment.time(), Qt::UTC).secsTo(target));
        const QSize digitBox = box(f, 48);
        const QPoint origin(le16(f, 52), le16(f, 54));
        const qint64 unitSeconds[4] = {86400, 3600, 60, 1};
        QPoint at = origin;
        bool first = true;
        for (int unit = 0; unit < 4; ++unit) {
            if (!(le16(f, 38) & (32768 >> unit)))
                continue;
            const QString number = QStringLiteral("%1").arg(left / unitSeconds[unit], 2, 10, QLatin1Char('0'));
            left %= unitSeconds[unit];
            // The tests' timers show hours, minutes and seconds under days: two places each.
            const int place = int(number.size()) * digitBox.width();
            if (first)
                lay(content, r.words(le32(f, 64), QSize(le16(f, 60), le16(f, 62))), at + QPoint(place, 0));
            r.digits(content, le32(f, 56), digitBox, at, number);
            at.rx() += place + std::uint8_t(f.at(32 + unit));
            first = false;
        }
        return {framed(content, border)};
    }
    case 7: {
        const FileBorder border = r.border(20);
        QImage content(r.content(border), QImage::Format_RGB32);
        content.fill(Qt::black);
        for (int e = 0; e < le16(f, 30); ++e) {
            const qsizetype element = le32(f, 36) + 12 * e;
            const qsizetype icon = le32(f, 40) + 8 * le16(f, element + 10);
            lay(content, r.words(le32(f, icon), QSize(le16(f, icon + 4), le16(f, icon + 6))),
                QPoint(le16(f, element + 6), le16(f, element + 8)));
        }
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

// Every picture render should make for the export in `exportFolder`, by file name.
QMap<QString, QImage> expectedPictures(const QString &exportFolder, const WordForm &form, QSize signSize,
                                       const QDateTime &moment)
{
    QFile rcx(QDir(exportFolder).filePath(QStringLiteral("ALL.rcx")));
    EXPECT_TRUE(rcx.open(QIODevice::ReadOnly));
    const QMap<QString, QByteArray> members = containerMembers(rcx.readAll());
    const QByteArray ccf = members.value(QStringLiteral("ALL.ccf"));
    QMap<QString, QImage> pictures;
    for (int p = 0; p < le16(ccf, 10); ++p) {
        const QByteArray pcf = members.value(QString::fromLatin1(ccf.mid(12 + 52 * p + 20, 16).constData()));
        QImage sign(signSize, QImage::Format_RGB32);
        sign.fill(Qt::black);
        for (int r = 0; r < le16(pcf, 10); ++r) {
            const QString acf = QString::fromLatin1(pcf.mid(20 + 16 * r, 16).constData());
            if (!members.contains(acf))
                continue;
            const RegionFile region{members.value(acf), form, moment};
            const QList<QImage> pages = expectedPages(region);
            for (int n = 0; n < pages.size(); ++n)
                pictures.insert(QStringLiteral("p%1_r%2_page%3.png").arg(p + 1).arg(r + 1).arg(n + 1), pages[n]);
            for (int y = 0; !pages.isEmpty() && y < pages[0].height(); ++y)
                for (int x = 0; x < pages[0].width(); ++x)
                    sign.setPixel(region.rect().topLeft() + QPoint(x, y), pages[0].pixel(x, y));
        }
        pictures.insert(QStringLiteral("p%1.png").arg(p + 1), sign);
    }
    return pictures;
}

int litLeds(const QImage &picture)
{
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            lit += (picture.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

// The first LED where the two differ, or the difference in size.
QString firstDifference(const QImage &rendered, const QImage &expected)
{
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

// --- the project ------------------------------------------------------------

const QDateTime Moment(QDate(2026, 3, 4), QTime(13, 27, 45));
constexpr int SignWidth = 640;
constexpr int SignHeight = 48;

struct ColourCase
{
    const char *name;
    const char *model;
    int colorCount;
    int greyLevels;
};

void PrintTo(const ColourCase &colours, std::ostream *os)
{
    *os << colours.name;
}

CardModelEntry renderModel(const ColourCase &colours)
{
    CardModelEntry model = permissiveCardModel(QString::fromLatin1(colours.model));
    model.ColorCount = colours.colorCount;
    model.GreyLevels = colours.greyLevels;
    return model;
}

// A picture of columns in every full colour, so that every plane is lit.
QImage colourColumns(QSize size)
{
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
                            qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 64, 200)};
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, colours[(x / 3 + y / 8) % std::size(colours)]);
    return image;
}

class CliRenderTest : public ::testing::TestWithParam<ColourCase>
{
protected:
    void SetUp() override
    {
        m_previousNow = ModelClock::Install([] { return Moment; });
        const ColourCase &colours = GetParam();
        TestSupport::writeFile(QDir(m_folder.path()).filePath(QStringLiteral("config/CardModels.dll")),
                               CardModelWriter::table({renderModel(colours)}, 0x3C));
        const QString picture = QDir(m_folder.path()).filePath(QStringLiteral("Project/columns.png"));
        TestSupport::writeFile(picture, TestPictures::encode(colourColumns(QSize(60, 44)), "PNG"));
        m_folder.makeProject(m_folder.projectFile(), [&](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Shop"), SignWidth, SignHeight);
            TMonitorInfo &sign = project.at(0)->MonitorInfo();
            sign.ControlCardInfo().SetModel(QString::fromLatin1(colours.model));
            sign.ControlCardInfo().SetColorCount(colours.colorCount);
            sign.SetColorMode(std::uint8_t(colours.colorCount - 1));
            sign.SetGreyLevel(colours.greyLevels == 32 ? 1 : colours.greyLevels == 256 ? 2 : 0);
            addKinds(program, picture);
        });
    }
    void TearDown() override { ModelClock::Install(m_previousNow); }

    static void addKinds(TProgramInfo &program, const QString &picture)
    {
        // A long text: more than one page.
        addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("OPEN 9 TO 5 EVERY DAY")));
        auto &pictures = addRegion<TPictureRegionInfo>(program, 64, 64);
        pictures.AddItem(TRtfRegion::Picture, picture, false, true);
        pictures.FlashBorder().SetKind(1);
        pictures.FlashBorder().SetColorIndex(9);
        pictures.FlashBorder().SetEnabled(true);
        addRegion<TFlashTextRegionInfo>(program, 128, 64).SetText(QStringLiteral("SALE"));
        auto &clock = addRegion<TClockRegionInfo>(program, 192, 160);
        clock.SetDeltType(1);
        clock.SetDeltHour(2);
        addRegion<TWatchRegionInfo>(program, 352, 48);
        auto &timer = addRegion<TTimingRegionInfo>(program, 400, 176);
        timer.SetDestDateTime(DayCount::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(8, 0))));
        addRegion<TTempretureRegionInfo>(program, 576, 64);
    }

    CallResult render(const QString &folder) const
    {
        return m_folder.run({QStringLiteral("render"), m_folder.projectFile(), QStringLiteral("--display"),
                             QStringLiteral("Shop"), QStringLiteral("--to"), folder});
    }
    WordForm form() const
    {
        const ColourCase &colours = GetParam();
        return {colours.colorCount, colours.greyLevels, QByteArray(colours.model) == "M7"};
    }

    ProgramFolder m_folder;
    ModelClock::Source m_previousNow;
};

TEST_P(CliRenderTest, EveryPictureLightsTheLedsOfTheExportedFiles)
{
    QTemporaryDir exported;
    QTemporaryDir rendered;
    const CallResult exportCall = m_folder.run({QStringLiteral("export"), m_folder.projectFile(), QStringLiteral("--display"),
                                                QStringLiteral("Shop"), QStringLiteral("--to"), exported.path()});
    ASSERT_EQ(exportCall.status, 0) << exportCall.err.toStdString();
    const CallResult call = render(rendered.path());
    ASSERT_EQ(call.status, 0) << call.err.toStdString();

    const QMap<QString, QImage> expected =
        expectedPictures(exported.path(), form(), QSize(SignWidth, SignHeight), Moment);
    QStringList names = QDir(rendered.path()).entryList(QDir::Files);
    EXPECT_EQ(names, QStringList(expected.keys())) << "the pictures written";
    EXPECT_TRUE(expected.contains(QStringLiteral("p1_r1_page2.png"))) << "the long text's second page";
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QImage picture = QImage(QDir(rendered.path()).filePath(it.key())).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(firstDifference(picture, it.value()).toStdString(), "") << it.key().toStdString();
        EXPECT_GT(litLeds(it.value()), 0) << it.key().toStdString() << " shows nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, CliRenderTest,
                         ::testing::Values(ColourCase{"Monochrome", "M8", 1, 0}, ColourCase{"TwoColour", "M8", 2, 0},
                                           ColourCase{"FullColour", "M8", 3, 0},
                                           ColourCase{"FullColour32Grey", "M8", 3, 32},
                                           ColourCase{"FullColour256Grey", "M8", 3, 256},
                                           ColourCase{"ByteSamples32Grey", "M7", 3, 32},
                                           ColourCase{"ByteSamples256Grey", "M7", 3, 256}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- what render refuses ------------------------------------------------------

class CliRenderRefusals : public ::testing::Test
{
protected:
    void makeProject(const std::function<void(TProgramInfo &)> &regions)
    {
        folder.makeProject(folder.projectFile(), [&](TLedFactoryList &project) {
            regions(addDisplay(project, QStringLiteral("Front"), 128, 32));
        });
    }
    CallResult render(const QString &to) const
    {
        return folder.run({QStringLiteral("render"), folder.projectFile(), QStringLiteral("--display"),
                           QStringLiteral("Front"), QStringLiteral("--to"), to});
    }

    ProgramFolder folder;
    QTemporaryDir target;
};

struct ContentCase
{
    const char *name;
    // The region's RTF; it is named "Shown".
    QString (*rtf)();
    // What the error tells besides the region's name.
    QString (*told)();
};

class CliRenderContentRefusals : public CliRenderRefusals, public ::testing::WithParamInterface<ContentCase>
{
};

// The checks of an export come first: a region the card would not get is
// named, and no picture is written.
TEST_P(CliRenderContentRefusals, NamesTheRegionAndWritesNothing)
{
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Shown")).SetRtfText(GetParam().rtf());
        addRegion<TTextRegionInfo>(program, 64, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
    });
    const CallResult result = render(target.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("/Shown")) && result.err.contains(GetParam().told()))
        << result.err.toStdString();
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Regions, CliRenderContentRefusals,
    ::testing::Values(ContentCase{"Empty", [] { return redTextRtf(QString()); },
                                  [] { return QStringLiteral("no content"); }},
                      ContentCase{"TooTallToLayOut", [] { return TestSupport::tallRtf(); },
                                  [] { return QString::number(RichTextBudget::MaxHeight / 1'000'000); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CliRenderRefusals, AToThatIsNoFolderFailsWithItsName)
{
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("AB")));
    });
    const QString file = QDir(target.path()).filePath(QStringLiteral("notes.txt"));
    TestSupport::writeFile(file, "kept");
    const QString missing = QDir(target.path()).filePath(QStringLiteral("missing"));
    for (const QString &to : {file, missing}) {
        const CallResult result = render(to);
        EXPECT_EQ(result.status, 1) << to.toStdString();
        EXPECT_TRUE(result.err.contains(QDir::toNativeSeparators(to))) << result.err.toStdString();
    }
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notes.txt")});
}

TEST_F(CliRenderRefusals, WithoutAFolderItIsBadUsage)
{
    makeProject([](TProgramInfo &) {});
    const CallResult result =
        folder.run({QStringLiteral("render"), folder.projectFile(), QStringLiteral("--display"), QStringLiteral("1")});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("render needs --to FOLDER"))) << result.err.toStdString();
}

// A folder shows one render: pages an earlier render made and this one does
// not are gone, and what is not a picture of render's stays.
TEST_F(CliRenderRefusals, ARenderReplacesTheEarlierOnesPictures)
{
    makeProject([](TProgramInfo &program) {
        addRegion<TTextRegionInfo>(program, 0, 128, QStringLiteral("Price"))
            .SetRtfText(redTextRtf(QStringLiteral("A LONG PRICE LIST OF MANY WORDS")));
    });
    TestSupport::writeFile(QDir(target.path()).filePath(QStringLiteral("notes.txt")), "kept");
    ASSERT_EQ(render(target.path()).status, 0);
    EXPECT_TRUE(QFile::exists(QDir(target.path()).filePath(QStringLiteral("p1_r1_page2.png"))));

    const CallResult changed = folder.run({QStringLiteral("set-text"), folder.projectFile(), QStringLiteral("--display"),
                                           QStringLiteral("1"), QStringLiteral("--program"), QStringLiteral("1"),
                                           QStringLiteral("--region"), QStringLiteral("Price"), QStringLiteral("--text"),
                                           QStringLiteral("9")});
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    const CallResult result = render(target.path());
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("p1.png"), QStringLiteral("p1_r1_page1.png")}));
}

TEST(CliRenderUsage, TheHelpNamesTheCommand)
{
    ProgramFolder folder;
    const CallResult all = folder.run({QStringLiteral("--help")});
    const CallResult own = folder.run({QStringLiteral("render"), QStringLiteral("--help")});
    EXPECT_TRUE(all.out.contains(QStringLiteral("quorvel-cli render [PROJECT] --display D --to FOLDER")));
    EXPECT_TRUE(own.out.contains(QStringLiteral("p{P}_r{R}_page{N}.png"))) << own.out.toStdString();
}

} // namespace
