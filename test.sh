#!/usr/bin/env bash
# Set-up, sanitizer build and every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source ./scripts-common.sh
# A test that hangs is stopped with every thread's stack, printed by gdb.
QV_PACKAGES+=(gdb)
qv_install_packages

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DQV_SANITIZE=ON -DQV_BUILD_BENCH=ON
cmake --build build/test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
