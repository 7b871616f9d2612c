/*
 * Finds a font size by exact height; a height between two entries gets the default.
 */
#include "uGprsColonySettingsInfo.h"

std::int32_t GprsColonySettingsInfo::GetFontSize(std::int32_t height) const
{
    for (const GprsColonyFontInfo &font : FontInfos) {
        if (font.Height == height)
            return font.Size;
    }
    return DefaultFontSize;
}
