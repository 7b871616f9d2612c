#!/usr/bin/env bash
# After the set-up scripts have run, every package they list must show as
# installed; a name that is only provided by another package never does and
# would make every start install again.
set -euo pipefail
source "$(dirname "$0")/../../scripts-common.sh"
missing=$(qv_missing_packages)
if [ -n "$missing" ]; then
  echo "Listed by scripts-common.sh but not installed (not a real package name?):" $missing >&2
  exit 1
fi
