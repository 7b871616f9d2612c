#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace TextScanner {

// Where one conversion of the format stores its value: "%d" needs an
// integer, "%f" a double and "%s" a text.
using ScanTarget = std::variant<std::int32_t *, double *, QString *>;

// Reads values out of `input` by `format`, filling `targets` in order, and
// returns how many were filled. The texts are walked side by side:
// - blanks in the format are skipped;
// - "%d", "%f" and "%s" read the next value from the input after its blanks:
//   "%d" the run of "+-0123456789", "%f" the run of "+-.0123456789Ee",
//   "%s" the characters up to the next blank;
// - any other character of the format moves the input past its next
//   occurrence of that character (what lies before it is skipped, not compared).
// The scan ends early, keeping what it filled, when the format runs out, holds
// another letter after "%", names a character the input lacks, a run is empty
// or no number (a 32-bit integer for "%d"), or the target is of another type.
//
// "RGB(255,128,0)" with "RGB(%d,%d,%d)" fills 255, 128 and 0 and gives 3;
// "RGB(255)" fills 255 and gives 1, the other targets keep their values.
int sscanf(const QString &input, const QString &format, std::initializer_list<ScanTarget> targets);

} // namespace TextScanner
