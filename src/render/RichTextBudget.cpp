#include "RichTextBudget.h"

#include "LedText.h"
#include "MessageText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace RichTextBudget {

namespace {

// A line is rarely more than this many times its font's pixel size high.
constexpr qreal LineHeightPerPixelSize = 1.25;

struct Measure
{
    qreal defaultPixels;
    // Beyond this the estimate stops counting: the answer is known.
    qreal enough;
};

qreal pixelsOfPoints(qreal points)
{
    return points * LedText::Dpi / 72.0;
}

qreal fontPixels(const QTextCharFormat &format, qreal defaultPixels)
{
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return std::max(1, format.intProperty(QTextFormat::FontPixelSize));
    if (format.hasProperty(QTextFormat::FontPointSize))
        return std::max(1.0, pixelsOfPoints(format.doubleProperty(QTextFormat::FontPointSize)));
    return defaultPixels;
}

// A stretch of text between two forced line breaks.
struct Stretch
{
    qreal advance = 0;
    qsizetype characters = 0;
    qreal widest = 0; // character

    void add(qsizetype count, qreal perCharacter)
    {
        advance += count * perCharacter;
        characters += count;
        if (count > 0)
            widest = std::max(widest, perCharacter);
    }

    // The lines it breaks into at `width`: a line may leave up to a
    // character's width empty at its end, and holds one character at least.
    qreal lines(int width) const
    {
        if (width <= 0)
            return 1.0;
        const qreal filled = std::max(width - widest, width / 2.0);
        return std::clamp(std::ceil(advance / filled), 1.0, std::max(1.0, qreal(characters)));
    }
};

qreal lineHeightOf(const QTextBlockFormat &format, qreal tallest)
{
    const qreal set = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::FixedHeight: return set;
    case QTextBlockFormat::MinimumHeight: return std::max(set, tallest);
    case QTextBlockFormat::ProportionalHeight: return tallest * set / 100.0;
    case QTextBlockFormat::LineDistanceHeight: return tallest + set;
    default: return tallest;
    }
}

qreal blockHeight(const QTextBlock &block, const Measure &measure, int width)
{
    qreal tallest = fontPixels(block.charFormat(), measure.defaultPixels) * LineHeightPerPixelSize;
    qreal lines = 0;
    Stretch stretch;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const qreal pixels = fontPixels(format, measure.defaultPixels);
        qreal perCharacter;
        if (format.isImageFormat()) {
            // A picture stands on the baseline, above the font's descent.
            const QTextImageFormat image = format.toImageFormat();
            tallest = std::max(tallest, std::max(0.0, image.height()) + pixels * LineHeightPerPixelSize);
            perCharacter = std::max(0.0, image.width());
        } else {
            tallest = std::max(tallest, pixels * LineHeightPerPixelSize);
            const qreal spacing = format.fontLetterSpacingType() == QFont::AbsoluteSpacing
                                      ? std::max(0.0, format.fontLetterSpacing())
                                      : 0.0;
            perCharacter = pixels + spacing;
        }
        const QString text = fragment.text();
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
             from = at + 1, at = text.indexOf(QChar::LineSeparator, from)) {
            stretch.add(at - from, perCharacter);
            lines += stretch.lines(width);
            stretch = {};
        }
        stretch.add(text.size() - from, perCharacter);
    }
    lines += stretch.lines(width);
    const QTextBlockFormat format = block.blockFormat();
    return lines * lineHeightOf(format, tallest) + std::max(0.0, format.topMargin())
           + std::max(0.0, format.bottomMargin());
}

qreal frameHeight(QTextFrame *frame, const Measure &measure, int width);

qreal flowHeight(QTextFrame::iterator it, const Measure &measure, int width)
{
    qreal height = 0;
    for (; !it.atEnd() && height <= measure.enough; ++it) {
        if (QTextFrame *frame = it.currentFrame())
            height += frameHeight(frame, measure, width);
        else
            height += blockHeight(it.currentBlock(), measure, width);
    }
    return height;
}

// A row is as tall as its tallest cell, each cell's text broken at its
// column's width where the table fixes it.
qreal tableHeight(const QTextTable &table, const Measure &measure, int width)
{
    const QList<QTextLength> columns = table.format().columnWidthConstraints();
    const auto columnWidth = [&](int column) {
        if (column < columns.size() && columns[column].type() == QTextLength::FixedLength)
            return std::max(1, int(columns[column].rawValue()));
        return width;
    };
    qreal height = 0;
    for (int row = 0; row < table.rows() && height <= measure.enough; ++row) {
        qreal tallest = 0;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            tallest = std::max(tallest, flowHeight(cell.begin(), measure, columnWidth(column)));
        }
        height += tallest;
    }
    return height;
}

qreal frameHeight(QTextFrame *frame, const Measure &measure, int width)
{
    if (const auto *table = qobject_cast<const QTextTable *>(frame))
        return tableHeight(*table, measure, width);
    return flowHeight(frame->begin(), measure, width);
}

} // namespace

qint64 EstimatedHeight(const QTextDocument &document, int width)
{
    const QFont font = document.defaultFont();
    const qreal defaultPixels = font.pixelSize() > 0 ? font.pixelSize() : pixelsOfPoints(font.pointSizeF());
    const Measure measure{std::max(1.0, defaultPixels), qreal(MaxHeight) + 1};
    const qreal height = flowHeight(document.rootFrame()->begin(), measure, width);
    return qint64(std::min(std::ceil(height), qreal(std::numeric_limits<qint64>::max() / 2)));
}

void CheckHeight(const QTextDocument &document, int width)
{
    if (EstimatedHeight(document, width) > MaxHeight)
        RaiseTooTall();
}

void RaiseTooTall()
{
    throw Exceeded(MessageText("Comm.RichTextTooTall",
                               "文档太长：排版后的高度会超过%d百万像素，无法排版。请把它分成几个文档。",
                               {int(MaxHeight / 1'000'000)}));
}

void AddPicturePixels(qint64 &used, qint64 pixels)
{
    used += std::max<qint64>(0, pixels);
    if (used > MaxPicturePixels)
        throw Exceeded(MessageText("Comm.RichTextPicturesTooLarge",
                                   "文档中的图片太多太大：一个文档的所有图片合计最多%d百万像素。",
                                   {int(MaxPicturePixels / 1'000'000)}));
}

} // namespace RichTextBudget
