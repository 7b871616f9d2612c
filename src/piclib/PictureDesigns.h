#pragma once

#include "PictureCanvas.h"

#include <vector>

// What each picture of the library shows. Every picture is made afresh from
// its category and index, so the same key always gives the same file.
namespace Pictures {

// The frames of picture `index` of `category`: one frame for the still
// categories, several for the animated ones. Both must be in range.
std::vector<Canvas> drawPicture(int category, int index);

// How long each frame of an animated picture is shown, in 1/100 s.
inline constexpr int FrameDelay = 15;

} // namespace Pictures
