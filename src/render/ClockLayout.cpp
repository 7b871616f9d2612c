#include "ClockLayout.h"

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
        if (ClockLayout::Separators().contains(QString(c))) {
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

// Two digits of `value` from the table, the second a box after the first.
void drawTwoDigits(QPainter &painter, const TGlyphSet &digits, int value, const std::optional<QPoint> &at)
{
    if (!at)
        return;
    painter.drawImage(*at, digits.Images.value(value / 10 % 10).image());
    painter.drawImage(*at + QPoint(digits.Box.width(), 0), digits.Images.value(value % 10).image());
}

} // namespace

const QStringList &ClockLayout::Separators()
{
    static const QStringList separators{"年", "月", "日", "/", ",", "星", "期", "时", "分", "秒", "時", ":"};
    return separators;
}

QDateTime ClockLayout::LayoutMoment()
{
    return QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59));
}

bool ClockLayout::ShowsSeconds(const TClockRegionInfo &region)
{
    // The formats with seconds are the even entries of the list.
    return region.ShowTime() == 1 && region.TimeFormatListIndex() % 2 == 0;
}

ClockLayout::ClockLayout(const TClockRegionInfo &region, QSize content, const TColorFilter &filter)
    : m_dateGlyphs(ClockMaker::MakeGlyphSet(ClockMaker::DigitTexts(), region.Font(), region.DateColor())),
      m_weekGlyphs(ClockMaker::MakeGlyphSet(region.GetWeekNames(), region.Font(), region.WeekColor())),
      m_timeGlyphs(ClockMaker::MakeGlyphSet(ClockMaker::DigitTexts(), region.Font(), region.TimeColor())),
      m_showsSeconds(ShowsSeconds(region))
{
    const std::array<QString, 3> texts = ClockMaker::GetClockTexts(region, LayoutMoment());
    const TLedBitmap fixedText = ClockMaker::MakeFixedText(region.Font(), region.EnabledText(), region.Text(), filter);
    const Part date = renderPart(texts[0], region, region.DateColor(), m_dateGlyphs.Box.width(), false, filter);
    const Part week = renderWeekPart(texts[1], region, m_weekGlyphs.Box.width(), filter);
    const Part time = renderPart(texts[2], region, region.TimeColor(), m_timeGlyphs.Box.width(), false, filter);

    // The gap follows every part but the last of date, week and time; it
    // follows the fixed text even when nothing comes after it.
    int width = 0;
    int height = 0;
    ClockMaker::MeasurePart(fixedText, width, height, region, false);
    ClockMaker::MeasurePart(date.Image, width, height, region, week.Image.isNull() && time.Image.isNull());
    ClockMaker::MeasurePart(week.Image, width, height, region, time.Image.isNull());
    ClockMaker::MeasurePart(time.Image, width, height, region, true);

    m_background = ClockMaker::MakeBlank(content);
    QPainter painter(&m_background.image());
    const int left = (content.width() - width) / 2;
    const int top = (content.height() - height) / 2;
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

    const auto inside = [&content](const std::optional<QPoint> &position) -> std::optional<QPoint> {
        if (!position)
            return std::nullopt;
        return PartLayout::ClippedToArea(*position, content);
    };
    const DateCells cells = DateCellsOfFormat[region.DateFormatListIndex()];
    m_datePositions = {inside(date.cell(dateAt, cells.Year)), inside(date.cell(dateAt, cells.Year + 2)),
                       inside(date.cell(dateAt, cells.Month)), inside(date.cell(dateAt, cells.Day))};
    m_weekPosition = inside(week.cell(weekAt, 0));
    m_timePositions = {inside(time.cell(timeAt, 0)), inside(time.cell(timeAt, 2)), inside(time.cell(timeAt, 4))};
}

void ClockLayout::Draw(TLedBitmap &bitmap, const QDateTime &moment) const
{
    QPainter painter(&bitmap.image());
    painter.drawImage(0, 0, m_background.image());
    const QDate date = moment.date();
    drawTwoDigits(painter, m_dateGlyphs, date.year() / 100, m_datePositions[0]);
    drawTwoDigits(painter, m_dateGlyphs, date.year() % 100, m_datePositions[1]);
    drawTwoDigits(painter, m_dateGlyphs, date.month(), m_datePositions[2]);
    drawTwoDigits(painter, m_dateGlyphs, date.day(), m_datePositions[3]);
    if (m_weekPosition)
        painter.drawImage(*m_weekPosition, m_weekGlyphs.Images.value(TClockRegionInfo::WeekDayIndex(date)).image());
    const QTime time = moment.time();
    drawTwoDigits(painter, m_timeGlyphs, time.hour(), m_timePositions[0]);
    drawTwoDigits(painter, m_timeGlyphs, time.minute(), m_timePositions[1]);
    if (m_showsSeconds)
        drawTwoDigits(painter, m_timeGlyphs, time.second(), m_timePositions[2]);
}
