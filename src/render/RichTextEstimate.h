#pragma once

#include "LedText.h"

#include <QtGlobal>

class QTextDocument;

// What laying a rich-text document out would cost, judged without laying
// anything out and in time linear in the document: how tall it would be and
// how much work Qt's layout would do. Both err on the high side, so that
// no document can be laid out taller or longer than its estimate says:
//
// - a line is as tall as the fonts that draw it reach (their own families
//   and those the font machinery falls back to), each character as wide as
//   the widest character of its fonts;
// - a line breaks where the text may break, and a greedy layout fills two
//   lines after another with more than the line's width together;
// - paragraph spacing and indents, frame margins, borders and padding, table
//   cell spacing, cell borders and padding all count, and a table column
//   sized by its content is as narrow as its widest word;
// - Qt finds where a line of an unbroken run of letters wider than the line
//   ends by passing over the rest of the run again for every line: such a
//   run costs its length times its lines, a long one far more than its
//   height tells.
namespace RichTextEstimate {

// Where a document is laid out.
struct Target
{
    // The width of the page in pixels (QTextDocument::setTextWidth, an
    // editor's viewport); 0 for lines broken only where the text breaks them.
    int width = 0;
    // The logical resolution of the device: font points grow with it, and
    // so do the lengths Qt scales to the device.
    int dpi = LedText::Dpi;
};

struct Cost
{
    qint64 height = 0; // pixels
    qint64 work = 0;   // steps, StepsPerCharacter a character laid out
};

// A character costs Qt's layout about as much as passing over this many
// characters again while looking for where a line ends.
inline constexpr qint64 StepsPerCharacter = 100;

// The cost of laying `document` out for `target`. Counting stops once the
// height is beyond `enoughHeight`: the answer is known.
Cost Estimate(const QTextDocument &document, const Target &target, qint64 enoughHeight);

} // namespace RichTextEstimate
