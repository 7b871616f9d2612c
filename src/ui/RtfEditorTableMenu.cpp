/*
 * Builds the job entries of the table menu from one list of titles and jobs, and separately
 * translates a job into the change it makes at a cursor. A triggered entry only reports its job
 * through the function given to AddJobs. PlainChange returns a ready change for jobs that need no
 * further input and an empty function for the rest, so its caller must tell the two apart.
 */
#include "RtfEditorTableMenu.h"

#include "RichTextTable.h"

#include <QMenu>
#include <QTextCursor>

#include <vector>

namespace {

// The menu titles are narrow literals and are read as UTF-8, whatever the system's locale is.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

struct Entry
{
    const char *text;
    RtfTableJob job;
};

// The menu's entries in their order; a group with a title is a submenu.
struct Group
{
    // Null puts the entries directly into the menu itself.
    const char *submenu;
    std::vector<Entry> entries;
};

// BorderColor has no entry here, because AddJobs creates its submenu on its own and returns it for
// the caller to fill.
const Group Groups[] = {
    {nullptr, {{"边框宽度", RtfTableJob::BorderWidth}}},
    {"插入行", {{"上方插入", RtfTableJob::InsertRowAbove}, {"下方插入", RtfTableJob::InsertRowBelow}}},
    {"插入列", {{"左边插入", RtfTableJob::InsertColumnLeft}, {"右边插入", RtfTableJob::InsertColumnRight}}},
    {"删除", {{"行", RtfTableJob::DeleteRows}, {"列", RtfTableJob::DeleteColumns}}},
    {nullptr, {{"合并单元格", RtfTableJob::MergeCells}}},
    {"拆分单元格", {{"垂直拆分", RtfTableJob::SplitVertically}, {"水平拆分", RtfTableJob::SplitHorizontally}}},
    {"合并恢复",
     {{"行", RtfTableJob::UnmergeRows}, {"列", RtfTableJob::UnmergeColumns}, {"全部", RtfTableJob::UnmergeAll}}},
    {"垂直对齐",
     {{"上对齐", RtfTableJob::AlignTop}, {"垂直居中", RtfTableJob::AlignMiddle}, {"下对齐", RtfTableJob::AlignBottom}}},
};

} // namespace

namespace RtfEditorTableMenu {

QMenu *AddJobs(QMenu *menu, const std::function<void(RtfTableJob)> &run)
{
    // Added before the loop, so the colours stand above the entries from Groups.
    QMenu *borderColors = menu->addMenu(u("边框颜色"));
    for (const Group &group : Groups) {
        QMenu *target = group.submenu ? menu->addMenu(u(group.submenu)) : menu;
        for (const Entry &entry : group.entries) {
            QAction *action = target->addAction(u(entry.text));
            // The lambda keeps its own copies of run and the job, since it is called long after
            // AddJobs has returned. With the menu as context, the connection ends when the menu is
            // destroyed.
            QObject::connect(action, &QAction::triggered, menu, [run, job = entry.job] { run(job); });
        }
    }
    return borderColors;
}
std::function<void(QTextCursor &)> PlainChange(RtfTableJob job)
{
    using namespace RichTextTable;
    switch (job) {
    // The flag chooses the side: false inserts before the cursor's row or column, true after it.
    case RtfTableJob::InsertRowAbove: return [](QTextCursor &c) { InsertRow(c, false); };
    case RtfTableJob::InsertRowBelow: return [](QTextCursor &c) { InsertRow(c, true); };
    case RtfTableJob::InsertColumnLeft: return [](QTextCursor &c) { InsertColumn(c, false); };
    case RtfTableJob::InsertColumnRight: return [](QTextCursor &c) { InsertColumn(c, true); };
    case RtfTableJob::DeleteRows: return [](QTextCursor &c) { DeleteRows(c); };
    case RtfTableJob::DeleteColumns: return [](QTextCursor &c) { DeleteColumns(c); };
    case RtfTableJob::MergeCells: return [](QTextCursor &c) { MergeCells(c); };
    // The two flags stand for rows and columns, so UnmergeAll below sets both.
    case RtfTableJob::UnmergeRows: return [](QTextCursor &c) { UnmergeCells(c, true, false); };
    case RtfTableJob::UnmergeColumns: return [](QTextCursor &c) { UnmergeCells(c, false, true); };
    case RtfTableJob::UnmergeAll: return [](QTextCursor &c) { UnmergeCells(c, true, true); };
    case RtfTableJob::AlignTop: return [](QTextCursor &c) { SetVerticalAlignment(c, QTextCharFormat::AlignTop); };
    case RtfTableJob::AlignBottom:
        return [](QTextCursor &c) { SetVerticalAlignment(c, QTextCharFormat::AlignBottom); };
    case RtfTableJob::AlignMiddle:
        return [](QTextCursor &c) { SetVerticalAlignment(c, QTextCharFormat::AlignMiddle); };
    // These jobs are named instead of covered by a default, so a compiler that warns about
    // unhandled enum values points here when a job is added.
    case RtfTableJob::SplitHorizontally:
    case RtfTableJob::SplitVertically:
    case RtfTableJob::BorderColor:
    case RtfTableJob::BorderWidth: break;
    }
    // An empty function tests as false; calling it would raise std::bad_function_call, so test it
    // first.
    return {};
}

} // namespace RtfEditorTableMenu
