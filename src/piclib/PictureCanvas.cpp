/*
 * Defines the RGB palette and picks lit colours cyclically.
 */
#include "PictureCanvas.h"

namespace Pictures {

const Rgb LedColours[ColourCount] = {
    {0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

Colour litColour(int n)
{
    // Needs n >= 0: -1 % 7 is -1, giving Black.
    return Colour(Red + n % (ColourCount - 1));
}

} // namespace Pictures
