/*
 * Gives project tree nodes their icon and depth, and finds names that no sibling bears. The name
 * searches go through ChildCount() and ChildAt(), where a null parent stands for the top level.
 * They only return a name and reserve nothing, so the caller should add the node before asking for
 * another.
 */
#include "uProjectTreeNode.h"

#include "TextFormat.h"
#include "TreeIcons.h"

#include <QTreeWidget>

#include <array>

TProgramTreeNode::TProgramTreeNode(const QString &text, int imageIndex) : m_imageIndex(imageIndex)
{
    setText(0, text);
    setIcon(0, TreeIcons::ForImage(imageIndex));
}

int TProgramTreeNode::Level(const QTreeWidgetItem *node)
{
    int level = 0;
    // The node itself counts: a region passes itself, its program and its display, which gives 3.
    for (; node; node = node->parent())
        ++level;
    return level;
}

int RegionKindImage(int kind)
{
    // In RegionType order: text, picture, clock, watch, flash text, timing, temperature.
    static constexpr std::array<int, 7> Images = {
        TProgramTreeNode::imText,      TProgramTreeNode::imPicture, TProgramTreeNode::imClock,
        TProgramTreeNode::imWatch,     TProgramTreeNode::imFlashText, TProgramTreeNode::imTiming,
        TProgramTreeNode::imTempreture,
    };
    // A kind outside 0 to 6 gets the text picture instead of reading past the table.
    return kind >= 0 && kind < int(Images.size()) ? Images[std::size_t(kind)] : TProgramTreeNode::imText;
}

int ChildCount(const QTreeWidget *tree, const QTreeWidgetItem *parent)
{
    return parent ? parent->childCount() : tree->topLevelItemCount();
}

QTreeWidgetItem *ChildAt(const QTreeWidget *tree, const QTreeWidgetItem *parent, int index)
{
    return parent ? parent->child(index) : tree->topLevelItem(index);
}

bool HasChildNamed(const QTreeWidget *tree, const QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < ChildCount(tree, parent); ++i) {
        if (ChildAt(tree, parent, i)->text(0) == text)
            return true;
    }
    return false;
}

QString MakeUniqueNodeName(const QTreeWidget *tree, const QTreeWidgetItem *parent, const QString &nameTemplate,
                           int number)
{
    // A trial formatting decides once which way names are built; nameFor() dereferences its result
    // only on that ground.
    const bool hasPlaceholder = TextFormat::tryFormat(nameTemplate, {number}).has_value();
    auto nameFor = [&](int n) {
        return hasPlaceholder ? *TextFormat::tryFormat(nameTemplate, {n}) : nameTemplate + QString::number(n);
    };
    const QString first = hasPlaceholder ? nameFor(number) : nameTemplate;
    if (!HasChildNamed(tree, parent, first))
        return first;
    // Restarts at 1, not after number: if the name for 5 is taken, 1 is tried next. A plain "Text"
    // is followed by "Text1".
    for (int n = 1;; ++n) {
        const QString name = nameFor(n);
        if (!HasChildNamed(tree, parent, name))
            return name;
    }
}

QString MakeCopyNodeName(const QTreeWidget *tree, const QTreeWidgetItem *parent, const QString &copyWord,
                         const QString &base)
{
    QString name = copyWord + QLatin1Char(' ') + base;
    // Counting starts at 2, since the unnumbered name stands for the first copy.
    for (int n = 2; HasChildNamed(tree, parent, name); ++n)
        name = QStringLiteral("%1 (%2) %3").arg(copyWord).arg(n).arg(base);
    return name;
}
