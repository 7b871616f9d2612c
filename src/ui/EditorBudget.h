#pragma once

#include <QString>

#include <functional>

class QTextCursor;
class QTextEdit;

// The rich-text editors of the windows lay their documents out on the
// window's thread, at the width of their view, whenever the document
// changes. What goes into one is therefore judged first (RichTextBudget) at
// the narrowest width the editor may ever show it at: its minimum width.
namespace EditorBudget {

// The narrowest page width `edit` lays its document out at: its minimum
// width less its frame and its vertical scroll bar.
int NarrowestPageWidth(const QTextEdit &edit);

// Tells `edit`'s document where it is laid out at its narrowest, so that
// reading text into it judges the text there before the editor lays it out.
void JudgeAtNarrowestWidth(QTextEdit &edit);

// Why `change`, made at the editor's cursor, would leave the document
// beyond its budget; empty when it would not. Nothing is changed.
QString RefusalOf(QTextEdit &edit, const std::function<void(QTextCursor &)> &change);

} // namespace EditorBudget
