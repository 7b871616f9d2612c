/*
 * Passes each paste or drop to OnInsert and does not call Qt's own insertion, so without a handler
 * nothing is inserted.
 */
#include "RichTextArea.h"

#include <QMimeData>

TRichTextArea::TRichTextArea(QWidget *parent) : QTextEdit(parent) {}

bool TRichTextArea::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml();
}

void TRichTextArea::insertFromMimeData(const QMimeData *source)
{
    if (OnInsert)
        OnInsert(*source);
}
