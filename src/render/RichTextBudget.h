#pragma once

#include "QvError.h"

#include <QtGlobal>

class QTextDocument;

// What one rich-text document may cost before it is laid out or drawn. Qt's
// text layout counts in 1/64 pixel in 32 bits: a document laid out taller
// than about 8.4 million pixels never finishes, and one only a little less
// tall already takes seconds. Pictures are judged together, as the frames of
// an animation are: each alone may be legal, and a hundred of them are not.
namespace RichTextBudget {

// Laid-out height in pixels, well below where Qt's layout stops ending.
inline constexpr qint64 MaxHeight = 6'000'000;
// Pixels of every picture of a document together, placeholders included.
inline constexpr qint64 MaxPicturePixels = 50'000'000;

// A document beyond a budget. Loading it is refused, never cut short: the
// maker passes this on where it ignores a file that cannot be read.
class Exceeded : public QvError
{
public:
    using QvError::QvError;
};

// An estimate, made without laying anything out, of the height in pixels of
// `document` laid out in lines `width` pixels wide (0: lines broken only
// where the text breaks them). It errs on the tall side: every character
// counts as wide as its font is high.
qint64 EstimatedHeight(const QTextDocument &document, int width = 0);

// Raises Exceeded naming MaxHeight when the estimate is beyond it.
void CheckHeight(const QTextDocument &document, int width = 0);
[[noreturn]] void RaiseTooTall();

// Adds a picture of `pixels` to the `used` pixels of its document; raises
// Exceeded naming MaxPicturePixels when the sum is beyond it.
void AddPicturePixels(qint64 &used, qint64 pixels);

} // namespace RichTextBudget
