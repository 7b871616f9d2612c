#pragma once

#include "PictureCanvas.h"

#include <vector>

// The file formats the library hands out.
namespace Pictures {

// An uncompressed 24-bit BMP file (bottom-up rows).
std::vector<unsigned char> encodeBmp(const Canvas &canvas);

// A GIF89a file that loops over the frames forever, showing each for
// `delayCentiseconds`; empty when the encoder fails.
std::vector<unsigned char> encodeGif(const std::vector<Canvas> &frames, int delayCentiseconds);

} // namespace Pictures
