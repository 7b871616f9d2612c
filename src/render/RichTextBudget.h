#pragma once

#include "QvError.h"
#include "RichTextEstimate.h"

#include <QSizeF>
#include <QtGlobal>

#include <functional>

class QTextCursor;
class QTextDocument;

// What one rich-text document may cost before it is laid out or drawn. Qt's
// text layout counts in 1/64 pixel in 32 bits: a document laid out taller
// than about 8.4 million pixels never finishes, and one only a little less
// tall already takes seconds; so does a paragraph whose lines Qt has to look
// for again and again (RichTextEstimate). Pictures are judged together, as
// the frames of an animation are: each alone may be legal, and a hundred of
// them are not.
namespace RichTextBudget {

using Target = RichTextEstimate::Target;

// Laid-out height in pixels, well below where Qt's layout stops ending.
inline constexpr qint64 MaxHeight = 6'000'000;
// The work of one layout (RichTextEstimate::Cost::work): a few seconds.
inline constexpr qint64 MaxLayoutWork = 200'000'000;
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
// where the text breaks them). It errs on the tall side.
qint64 EstimatedHeight(const QTextDocument &document, int width = 0);

// Raises Exceeded naming MaxHeight, or the paragraph too long to lay out,
// when laying `document` out for `target` would cost more than its budget.
void Check(const QTextDocument &document, const Target &target);
void CheckHeight(const QTextDocument &document, int width = 0);
[[noreturn]] void RaiseTooTall();

// Where the views of `document` lay it out at their narrowest: an editor
// tells its document, so that whatever reads text into it judges the text at
// that width before the editor lays it out. A document nobody told is
// judged with lines broken only where the text breaks them.
void SetTarget(QTextDocument &document, const Target &target);
Target TargetOf(const QTextDocument &document);

// While it lives, nothing lays `document` out: an editor lays its document
// out as soon as an edit ends, and a document is judged only once the edit
// that filled it has ended (its tables are in their frames then). Gives the
// document its page back when it goes.
class PausedLayout
{
public:
    explicit PausedLayout(QTextDocument &document);
    ~PausedLayout();
    PausedLayout(const PausedLayout &) = delete;
    PausedLayout &operator=(const PausedLayout &) = delete;

private:
    QTextDocument &m_document;
    QSizeF m_page;
};

// Adds a picture of `pixels` to the `used` pixels of its document; raises
// Exceeded naming MaxPicturePixels when the sum is beyond it.
void AddPicturePixels(qint64 &used, qint64 pixels);
// The pixels of every picture of `document`, each time it stands there: a
// picture the document holds counts at its own size, a picture it does not
// hold at the size it is drawn at.
qint64 PicturePixels(const QTextDocument &document);

// Raises Exceeded when `change`, made at `selection` of `document` (whose
// cursor it gets), would leave the document beyond a budget at its target
// (TargetOf). Judged on a copy: `document` stays as it is, and the change
// is made to it only after it was judged.
void CheckChange(const QTextDocument &document, const QTextCursor &selection,
                 const std::function<void(QTextCursor &)> &change);

} // namespace RichTextBudget
