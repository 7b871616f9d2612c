#pragma once

#include <QtGlobal>

// Sizes of files and buffers are bounded in mebibytes, and told in whole ones.
inline constexpr qint64 MiB = 1024 * 1024;

// `bytes` in whole mebibytes, rounded up, so that a size just beyond a
// bound is never told as the bound itself.
constexpr qint64 WholeMiB(qint64 bytes)
{
    return (bytes + MiB - 1) / MiB;
}
