/*
 * Raises Exceeded when a document would cost too much to lay out or holds too many picture pixels.
 * Check compares the figures of RichTextEstimate with the limits; CheckChange runs an edit on a
 * clone and puts the result through the picture check and then Check. It measures against the
 * target that SetTarget stored on the document, so that has to be set first, or the defaults of
 * Target apply.
 */
#include "RichTextBudget.h"

#include "MessageText.h"
#include "RichTextFormatter.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace RichTextBudget {

namespace {

// The properties of a document that hold its target.
const char *const TargetWidthProperty = "qvBudgetWidth";
const char *const TargetDpiProperty = "qvBudgetDpi";

[[noreturn]] void raiseTooLong()
{
    throw Exceeded(MessageText("Comm.RichTextParagraphTooLong",
                               "文档中有一段文字太长，排版它要花太多时间：比一行还宽、中间没有空格的长串字母或数字最费时。"
                               "请把长段落分开，或在长串文字中加入空格。"));
}

qint64 pixelsOf(const QVariant &resource)
{
    QSize size;
    if (resource.userType() == QMetaType::QImage)
        size = resource.value<QImage>().size();
    else if (resource.userType() == QMetaType::QPixmap)
        size = resource.value<QPixmap>().size();
    // A resource that is neither image nor pixmap leaves `size` at -1 × -1, whose product would be
    // 1; raising each side to 0 makes it count nothing.
    return qint64(std::max(0, size.width())) * std::max(0, size.height());
}

qint64 drawnPixels(const QTextImageFormat &format)
{
    // Each side is capped at 1e9, so the product is at most 1e18 and fits qint64. Fractions are
    // dropped before multiplying: 10.9 × 5.5 counts as 50.
    return qint64(std::clamp(format.width(), 0.0, 1e9)) * qint64(std::clamp(format.height(), 0.0, 1e9));
}

} // namespace

qint64 EstimatedHeight(const QTextDocument &document, int width)
{
    return RichTextEstimate::Estimate(document, {width}, MaxHeight + 1).height;
}

void Check(const QTextDocument &document, const Target &target)
{
    const RichTextEstimate::Cost cost = RichTextEstimate::Estimate(document, target, MaxHeight + 1);
    // Height is tested first, so a document over both limits is reported as too tall. Exactly
    // MaxHeight still passes.
    if (cost.height > MaxHeight)
        RaiseTooTall();
    if (cost.work > MaxLayoutWork)
        raiseTooLong();
}

void CheckHeight(const QTextDocument &document, int width)
{
    Check(document, {width});
}

void RaiseTooTall()
{
    throw Exceeded(MessageText("Comm.RichTextTooTall",
                               "文档太长：排版后的高度会超过%d百万像素，无法排版。请把它分成几个文档。",
                               {int(MaxHeight / 1'000'000)}));
}

void SetTarget(QTextDocument &document, const Target &target)
{
    document.setProperty(TargetWidthProperty, target.width);
    document.setProperty(TargetDpiProperty, target.dpi);
}

Target TargetOf(const QTextDocument &document)
{
    Target target;
    const QVariant width = document.property(TargetWidthProperty);
    const QVariant dpi = document.property(TargetDpiProperty);
    if (width.isValid())
        target.width = width.toInt();
    if (dpi.isValid())
        target.dpi = dpi.toInt();
    return target;
}

// Qt's document layout lays nothing out for a null page (0 × 0, not the
// invalid page of no size).
PausedLayout::PausedLayout(QTextDocument &document) : m_document(document), m_page(document.pageSize())
{
    m_document.setPageSize(QSizeF(0, 0));
}

PausedLayout::~PausedLayout()
{
    m_document.setPageSize(m_page);
}

void AddPicturePixels(qint64 &used, qint64 pixels)
{
    // Added before the test, so `used` stays over the limit after a throw.
    used += std::max<qint64>(0, pixels);
    if (used > MaxPicturePixels)
        throw Exceeded(MessageText("Comm.RichTextPicturesTooLarge",
                                   "文档中的图片太多太大：一个文档的所有图片合计最多%d百万像素。",
                                   {int(MaxPicturePixels / 1'000'000)}));
}

qint64 PicturePixels(const QTextDocument &document)
{
    qint64 pixels = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const qint64 held = pixelsOf(document.resource(QTextDocument::ImageResource, QUrl(image.name())));
            // Neighbouring pictures of equal format share one fragment, one character each: three
            // of 1000 × 500 count 1,500,000. The drawn size counts only where no stored picture is
            // found.
            pixels += (held > 0 ? held : drawnPixels(image)) * it.fragment().length();
        }
    }
    return pixels;
}

void CheckChange(const QTextDocument &document, const QTextCursor &selection,
                 const std::function<void(QTextCursor &)> &change)
{
    const std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setUndoRedoEnabled(false);
    copyImageResources(document, *copy);
    QTextCursor cursor(copy.get());
    // The anchor goes first, since setPosition without KeepAnchor moves both ends. The clone has
    // the same text, so the positions hold there too.
    cursor.setPosition(selection.anchor());
    cursor.setPosition(selection.position(), QTextCursor::KeepAnchor);
    change(cursor);
    qint64 pictures = 0;
    AddPicturePixels(pictures, PicturePixels(*copy));
    // The target comes from `document`, since clone() does not carry dynamic properties over.
    Check(*copy, TargetOf(document));
}

} // namespace RichTextBudget
