#pragma once

#include "uDataDefines.h"

#include <QList>
#include <QPoint>

#include <optional>

// Where a new `width` × `height` region can go inside `area` (edges included)
// without sharing a pixel with any rectangle of `taken`: the first such place
// row by row from the top, left to right within a row. None when the area
// has no room for it.
std::optional<QPoint> FindFreePlace(const TWinRect &area, const QList<TLedRect> &taken, int width, int height);
