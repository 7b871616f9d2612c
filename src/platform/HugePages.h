#pragma once

#include <QByteArray>

// Large byte arrays backed by huge pages where the system offers them.
//
// A card file of a full-colour sign with grey levels is tens of megabytes;
// mapped in 4 KiB pages its first writes fault thousands of times, which on a
// virtual machine costs more than filling it. Advised before its first write,
// such an array is mapped in 2 MiB pages instead; elsewhere it is an ordinary
// array.
namespace HugePages {

// Arrays below this size are left to the allocator as they are.
inline constexpr qsizetype MinimumSize = qsizetype(4) << 20;

// A zero-filled array of `size` bytes.
QByteArray zeroFilled(qsizetype size);
// An array of `size` bytes left as they come, for a caller that writes every
// one of them: the bytes of a large array are then touched once.
QByteArray unfilled(qsizetype size);

} // namespace HugePages
