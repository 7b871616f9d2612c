#pragma once

#include <QIcon>

// The pictures of the project tree, one per kind of node: a display, a
// program, and each region kind, so that regions are told apart at a glance
// and not only by their names. Drawn here; no icon set has pictures for the
// kinds of an LED sign's content.
namespace TreeIcons {

// The picture of a tree image number (TProgramTreeNode::Image); an empty
// icon for a number without one.
QIcon ForImage(int imageIndex);

} // namespace TreeIcons
