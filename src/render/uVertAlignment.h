#pragma once

#include <cstdint>

// The vertical alignment of rich text on a page: kept with text regions and
// rich-text items, a property of the rich-edit control and an argument of the
// rich-text maker's page operations. The values are stored in project files.
enum TVertAlignment : std::uint8_t {
    vaTop = 0,
    vaCenter = 1,
    vaBottom = 2,
};
