#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp as a libFuzzer program (clang, AddressSanitizer
# and UBSan) into build/fuzz/fuzz/. Not part of CI: the seed corpora under
# fuzz/corpus/ run there as ordinary tests instead.
#
#   fuzz/build.sh
#   build/fuzz/fuzz/frame_reader_fuzz -max_total_time=300 /tmp/frame-corpus fuzz/corpus/frame
#
# (The first corpus folder receives what the fuzzer finds; keep new seeds
# worth having by copying them into fuzz/corpus/<name>/.)
set -euo pipefail
cd "$(dirname "$0")/.."
source ./scripts-common.sh
QV_PACKAGES+=(clang libclang-rt-14-dev)
qv_install_packages

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DQV_SANITIZE=ON -DQV_BUILD_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF

targets=()
for source in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build build/fuzz -j "${QV_JOBS:-3}" --target "${targets[@]}"
echo "Built: ${targets[*]} in build/fuzz/fuzz/"
