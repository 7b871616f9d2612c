#pragma once

#include "uModelViews.h"

#include <QString>
#include <QTreeWidgetItem>

class QTreeWidget;

// A node of the project tree: a display (level 1), a program (level 2) or a
// region (level 3). Its data is the 1-based position of its object in the
// list that owns it (0: no object); every lookup from the tree to the model
// goes through these numbers.
class TProgramTreeNode : public QTreeWidgetItem, public ITreeNode
{
public:
    // The tree's pictures: a display, a program, and one per region kind.
    enum Image {
        imDisplay = 0,
        imProgram = 1,
        imPicture = 3,
        imText = 4,
        imFlashText = 5,
        imClock = 6,
        imWatch = 7,
        imTiming = 8,
        imTempreture = 9,
    };

    TProgramTreeNode(const QString &text, int imageIndex);

    int Data = 0;
    int ImageIndex() const { return m_imageIndex; }

    // 1 for a display, 2 for a program, 3 for a region; 0 for no node.
    static int Level(const QTreeWidgetItem *node);
    static TProgramTreeNode *cast(QTreeWidgetItem *node) { return static_cast<TProgramTreeNode *>(node); }

private:
    int m_imageIndex;
};

// The tree picture of a region kind (RegionType ordinal).
int RegionKindImage(int kind);

// The children of `parent` (the top-level nodes of `tree` when parent is null).
int ChildCount(const QTreeWidget *tree, const QTreeWidgetItem *parent);
QTreeWidgetItem *ChildAt(const QTreeWidget *tree, const QTreeWidgetItem *parent, int index);
// Whether a child of `parent` bears exactly `text`.
bool HasChildNamed(const QTreeWidget *tree, const QTreeWidgetItem *parent, const QString &text);

// A name for a new node among the children of `parent`: the template formatted
// with `number`; when a child bears that text, the template formatted with 1,
// 2, 3, … until none does. A template without a placeholder is followed by
// the number instead, so the search always ends.
QString MakeUniqueNodeName(const QTreeWidget *tree, const QTreeWidgetItem *parent, const QString &nameTemplate,
                           int number);
// "<copyWord> <base>", or "<copyWord> (n) <base>" for n = 2, 3, … when a child
// of `parent` bears it already.
QString MakeCopyNodeName(const QTreeWidget *tree, const QTreeWidgetItem *parent, const QString &copyWord,
                         const QString &base);
