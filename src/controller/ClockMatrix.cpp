#include "ClockMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "uClockBinaryMatrixInfo.h"
#include "uClockMaker.h"
#include "uTimerRegionInfo.h"

#include <QPainter>

namespace {

// Per date format of the option frame's list: the cells where the year, the
// month and the day begin.
struct DateCells
{
    int Year;
    int Month;
    int Day;
};
constexpr DateCells DateCellsOfFormat[TClockRegionInfo::DateFormatCount] = {
    {0, 4, 6}, // YYYY/MM/DD
    {4, 0, 2}, // MM/DD/YYYY
    {4, 2, 0}, // DD/MM/YYYY
    {0, 4, 6}, // YYYY年MM月DD日
};

// A part of the clock: its image and the x of each of its cells.
struct Part
{
    TLedBitmap Image;
    QList<int> Cells;

    // Where cell `index` lies when the part was drawn at `origin`; nothing
    // for a part not drawn or a cell it does not have.
    std::optional<QPoint> cell(const std::optional<QPoint> &origin, qsizetype index) const
    {
        if (!origin || index < 0 || index >= Cells.size())
            return std::nullopt;
        return *origin + QPoint(Cells.at(index), 0);
    }
};

// Separators drawn in `color`, every other character a blank cell of
// `cellWidth`; with `oneCellPerRun` a run of such characters is one cell.
Part renderPart(const QString &text, const TClockRegionInfo &region, std::int32_t color, int cellWidth,
                bool oneCellPerRun, const TColorFilter &filter)
{
    Part part;
    if (text.isEmpty())
        return part;
    QList<std::pair<int, TLedBitmap>> separators;
    int x = 0;
    bool inCell = false;
    for (const QChar c : text) {
        if (ClockMatrix::Separators().contains(QString(c))) {
            const TLedBitmap glyph = ClockMaker::MakeTextBitmap(region.Font(), color, QString(c), filter);
            separators.append({x, glyph});
            x += glyph.width();
            inCell = false;
        } else if (!(oneCellPerRun && inCell)) {
            part.Cells.append(x);
            x += cellWidth;
            inCell = true;
        }
    }
    part.Image = ClockMaker::MakeBlank(QSize(x, ClockMaker::MeasureText(text, region.Font()).height()));
    QPainter painter(&part.Image.image());
    for (const auto &[left, glyph] : separators)
        painter.drawImage(left, 0, glyph.image());
    return part;
}

// The week day: its name is one cell; a "日" in it is the name, not the
// date's separator.
Part renderWeekPart(QString text, const TClockRegionInfo &region, int cellWidth, const TColorFilter &filter)
{
    text.replace(QStringLiteral("日"), QStringLiteral("天"));
    return renderPart(text, region, region.WeekColor(), cellWidth, true, filter);
}

std::uint16_t flagsOf(const TClockRegionInfo &region)
{
    constexpr std::uint16_t DateShown = 61440, WeekShown = 2048, TimeShown = 1536, Seconds = 256, Always = 64;
    std::uint16_t flags = Always;
    if (region.ShowDate() == 1)
        flags += DateShown;
    if (region.ShowWeek() == 1)
        flags += WeekShown;
    if (region.ShowTime() == 1) {
        flags += TimeShown;
        // The formats with seconds are the even entries of the list.
        if (region.TimeFormatListIndex() % 2 == 0)
            flags += Seconds;
    }
    return flags;
}

} // namespace

const QStringList &ClockMatrix::Separators()
{
    static const QStringList separators{"年", "月", "日", "/", ",", "星", "期", "时", "分", "秒", "時", ":"};
    return separators;
}

QDateTime ClockMatrix::LayoutMoment()
{
    return QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59));
}

std::unique_ptr<BinaryMatrixInfo> ClockMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TClockRegionInfo &region = *ClassCast<TClockRegionInfo>(&source);
    auto info = std::make_unique<ClockBinaryMatrixInfo>();
    info->Rect = regionRect(region);
    info->Flags = flagsOf(region);
    info->Delta = deltaOf(region);
    const QSize size = contentSize(region);
    MakeBorderPattern(region.FlashBorder(), *info, colorCount);

    // All three tables whatever the region shows; their boxes size the cells.
    const GlyphTable date = makeGlyphTable(digitTexts(), region.Font(), region.DateColor(), colorCount);
    const GlyphTable week = makeGlyphTable(region.GetWeekNames(), region.Font(), region.WeekColor(), colorCount);
    const GlyphTable time = makeGlyphTable(digitTexts(), region.Font(), region.TimeColor(), colorCount);
    layOutParts(size, region, colorCount, {date.Box.width(), week.Box.width(), time.Box.width()}, *info);
    storeGlyphTable(date, info->DateGlyphs, region);
    storeGlyphTable(week, info->WeekGlyphs, region);
    storeGlyphTable(time, info->TimeGlyphs, region);
    info->DataSize = info->computeDataSize();
    return info;
}

void ClockMatrix::layOutParts(QSize size, const TClockRegionInfo &region, int colorCount,
                              const CellWidths &cellWidths, ClockBinaryMatrixInfo &info) const
{
    const std::array<QString, 3> texts = ClockMaker::GetClockTexts(region, LayoutMoment());
    const TLedBitmap fixedText = fixedTextOf(region.Font(), region.EnabledText(), region.Text());
    const TColorFilter &filter = context().ColorFilter();
    const Part date = renderPart(texts[0], region, region.DateColor(), cellWidths.Date, false, filter);
    const Part week = renderWeekPart(texts[1], region, cellWidths.Week, filter);
    const Part time = renderPart(texts[2], region, region.TimeColor(), cellWidths.Time, false, filter);

    // The gap follows every part but the last of date, week and time; it
    // follows the fixed text even when nothing comes after it.
    int width = 0;
    int height = 0;
    ClockMaker::MeasurePart(fixedText, width, height, region, false);
    ClockMaker::MeasurePart(date.Image, width, height, region, week.Image.isNull() && time.Image.isNull());
    ClockMaker::MeasurePart(week.Image, width, height, region, time.Image.isNull());
    ClockMaker::MeasurePart(time.Image, width, height, region, true);

    TLedBitmap image = ClockMaker::MakeBlank(size);
    {
        QPainter painter(&image.image());
        const int left = (size.width() - width) / 2;
        const int top = (size.height() - height) / 2;
        int offset = 0;
        const auto draw = [&](const Part &part) { return ClockMaker::DrawPart(part.Image, offset, region, painter, left, top); };
        ClockMaker::DrawPart(fixedText, offset, region, painter, left, top);
        std::optional<QPoint> dateAt, weekAt;
        if (region.DateWeekExchange() == 1) {
            weekAt = draw(week);
            dateAt = draw(date);
        } else {
            dateAt = draw(date);
            weekAt = draw(week);
        }
        const std::optional<QPoint> timeAt = draw(time);

        const auto put = [&size](auto &positions, int slot, const std::optional<QPoint> &position) {
            if (position) {
                const std::array<std::uint16_t, 2> clipped = clippedPosition(*position, size);
                positions[std::size_t(2 * slot)] = clipped[0];
                positions[std::size_t(2 * slot + 1)] = clipped[1];
            }
        };
        const DateCells cells = DateCellsOfFormat[region.DateFormatListIndex()];
        put(info.DatePositions, 0, date.cell(dateAt, cells.Year));
        put(info.DatePositions, 1, date.cell(dateAt, cells.Year + 2));
        put(info.DatePositions, 2, date.cell(dateAt, cells.Month));
        put(info.DatePositions, 3, date.cell(dateAt, cells.Day));
        put(info.WeekPosition, 0, week.cell(weekAt, 0));
        put(info.TimePositions, 0, time.cell(timeAt, 0));
        put(info.TimePositions, 1, time.cell(timeAt, 2));
        put(info.TimePositions, 2, time.cell(timeAt, 4));
    }
    info.Background = wordsOf(image, colorCount);
}
