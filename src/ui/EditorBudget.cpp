/*
 * Works out the smallest page an editor can have and sets it as the document's target before a
 * change is tried against the budget.
 */
#include "EditorBudget.h"

#include "RichTextBudget.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace EditorBudget {

int NarrowestPageWidth(const QTextEdit &edit)
{
    int chrome = 2 * edit.frameWidth();
    if (edit.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        chrome += edit.verticalScrollBar()->sizeHint().width();
    // A minimum width of 200 with a frame of 1 and a bar of 16 gives 200 - 18 = 182; a minimum
    // width of 0 still gives 1.
    return std::max(1, edit.minimumWidth() - chrome);
}

void JudgeAtNarrowestWidth(QTextEdit &edit)
{
    RichTextBudget::SetTarget(*edit.document(), {NarrowestPageWidth(edit), edit.viewport()->logicalDpiY()});
}

QString RefusalOf(QTextEdit &edit, const std::function<void(QTextCursor &)> &change)
{
    JudgeAtNarrowestWidth(edit);
    try {
        RichTextBudget::CheckChange(*edit.document(), edit.textCursor(), change);
    } catch (const RichTextBudget::Exceeded &error) {
        return error.message();
    }
    return {};
}

} // namespace EditorBudget
