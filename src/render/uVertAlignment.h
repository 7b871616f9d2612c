#pragma once

#include <cstdint>

// Where rich text sits on a page that is taller than the text. Stored with
// text regions and rich-text items as a byte, so values outside the three are
// possible in a damaged file; the page makers decide what those mean.
enum TVertAlignment : std::uint8_t {
    vaTop = 0,
    vaCenter = 1,
    vaBottom = 2,
};
