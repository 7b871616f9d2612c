#pragma once

#include <QIcon>

// The pictures of the preview's zoom buttons: a magnifying glass with a plus
// (zoom in), a minus (zoom out) or a frame (the original size). The style's
// standard icons have no such glass, and its arrows already mean moving a
// region up or down.
namespace ZoomIcons {

QIcon ZoomIn();
QIcon ZoomOut();
QIcon OriginalSize();

} // namespace ZoomIcons
