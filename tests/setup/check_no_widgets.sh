#!/usr/bin/env bash
# The test programs of the layers below the windows must run without the Qt
# widget library: one that needs it would let widget code into those layers
# unnoticed. Arguments: the test programs to check.
set -euo pipefail
found=0
for program in "$@"; do
  if ldd "$program" | grep -q 'libQt6Widgets'; then
    echo "$(basename "$program") loads the Qt widget library" >&2
    found=1
  fi
done
exit $found
