#!/usr/bin/env bash
# Set-up, release build, then the editor.
set -euo pipefail
cd "$(dirname "$0")"
source ./scripts-common.sh
qv_install_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/quorvel/quorvel "$@"
