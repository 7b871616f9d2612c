#!/usr/bin/env bash
# Makes docs/screenshot.png: the main window with a sample project, on a
# virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
source ./scripts-common.sh
qv_install_packages
QV_PACKAGES=(xvfb xauth)
qv_install_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target quorvel qv_screenshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" \
  env QT_QPA_PLATFORM=xcb build/release/tools/qv_screenshot build/release/quorvel docs/screenshot.png
echo "docs/screenshot.png written"
