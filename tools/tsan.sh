#!/usr/bin/env bash
# Builds test suites with ThreadSanitizer into build/tsan and runs them. By
# default the comm, controller and ui suites, which start the worker threads
# (sending, USB export, command threads, transports). Not part of CI: the
# build and the runs take long. A report names its race and both stacks; the
# script fails when any suite reports one or fails a test.
#
#   tools/tsan.sh                                # comm, controller and ui
#   tools/tsan.sh comm controller                # only these suites (and what they link)
#   tools/tsan.sh ui -- --gtest_filter='Send*'   # options after -- go to every suite
#
# On a busy machine, name only the suites of the libraries whose threads you
# changed: each suite builds only the libraries it links. QV_JOBS sets the
# build's parallel jobs.
#
# tests/tsan.supp silences Qt's own locks only (Qt is not built with the
# sanitizer, so it cannot see them); a race in the program's code is never
# suppressed there. With the comm suite, a race in a queued slot made on
# purpose must still be reported, or the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source ./scripts-common.sh
qv_install_packages

suites=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  suites+=("$1")
  shift
done
[ $# -gt 0 ] && shift # the "--"
[ ${#suites[@]} -gt 0 ] || suites=(comm controller ui)

targets=()
for suite in "${suites[@]}"; do
  [ -d "tests/$suite" ] || { echo "No test suite tests/$suite" >&2; exit 2; }
  targets+=("test_$suite")
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DQV_SANITIZE=OFF -DQV_BUILD_BENCH=OFF -DQV_BUILD_FUZZ=OFF
cmake --build build/tsan -j "${QV_JOBS:-$(nproc)}" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
# die_after_fork=0: the Office imports start LibreOffice (fork, then exec at
# once) while worker threads run, which the sanitizer otherwise ends the suite for.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=0 second_deadlock_stack=1 history_size=4 die_after_fork=0"
status=0

# Neither the suppressions nor the order CallMailbox tells may hide a race in
# a queued call: the comm suite holds one of each made on purpose, which must
# be reported.
if [[ " ${suites[*]} " == *" comm "* ]]; then
  log=build/tsan/tsan-queued-slot-race.log
  echo "== queued-call races made on purpose (report in $log)"
  QV_TSAN_QUEUED_SLOT_RACE=1 build/tsan/tests/test_comm --gtest_brief=1 \
    --gtest_filter='QueuedSlotRace.*' >"$log" 2>&1 || true
  for variable in writtenAfterPosting writtenAfterMailboxPost; do
    if grep -q "^  Location is global .*$variable" "$log"; then
      echo "   $variable: reported, as it must be"
    else
      echo "   $variable: NOT reported: a race in a queued call is hidden" >&2
      status=1
    fi
  done
fi

for suite in "${suites[@]}"; do
  log=build/tsan/tsan-$suite.log
  echo "== $suite (report in $log)"
  if ! build/tsan/tests/test_$suite --gtest_brief=1 "$@" >"$log" 2>&1; then
    status=1
  fi
  races=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
  echo "   $races report(s); $(grep -E '^\[  (PASSED|FAILED)  \]' "$log" | tr '\n' ' ')"
  [ "$races" -eq 0 ] || status=1
done
exit $status
