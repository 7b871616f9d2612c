#pragma once

#include <functional>

class QMenu;
class QTextCursor;
class QWidget;

// The jobs of the rich-text editor's table menu.
enum class RtfTableJob {
    InsertRowAbove,
    InsertRowBelow,
    InsertColumnLeft,
    InsertColumnRight,
    DeleteRows,
    DeleteColumns,
    MergeCells,
    UnmergeRows,
    UnmergeColumns,
    UnmergeAll,
    SplitHorizontally,
    SplitVertically,
    BorderColor,
    BorderWidth,
    AlignTop,
    AlignBottom,
    AlignMiddle,
};

namespace RtfEditorTableMenu {

// The entries of the table menu below `menu`'s first ones: the border
// colours' submenu (returned, for its entries follow the sign's colours),
// then each job's entry, which runs `run` with its job.
QMenu *AddJobs(QMenu *menu, const std::function<void(RtfTableJob)> &run);

// The change a job makes on a cursor in a table, for the jobs that ask the
// user nothing; none for the others (splits and the border's colour and width).
std::function<void(QTextCursor &)> PlainChange(RtfTableJob job);

} // namespace RtfEditorTableMenu
