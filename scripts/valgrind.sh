#!/usr/bin/env bash
# Runs the native test programs (the linux preset's build) under valgrind's
# memcheck: any invalid read or write, use of an uninitialised value, bad
# free or block left allocated at exit fails the run.  Blocks still reachable
# at exit count as leaks too, apart from the one glibc block named in
# scripts/valgrind.supp.
#
#   scripts/valgrind.sh [PROGRAM...]    (default: the four test programs)
#
# GTEST_FILTER narrows the tests run, as for any GoogleTest program.
set -uo pipefail
cd "$(dirname "$0")/.."

if ! command -v valgrind >/dev/null; then
  echo "valgrind: not installed (apt-get install valgrind)" >&2
  exit 1
fi
if ! { cmake --preset linux >/dev/null && cmake --build --preset linux; }; then
  echo "valgrind: the linux build failed"
  echo "valgrind: 0 passed, 1 failed"
  exit 1
fi

programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(velnotra_export_tests velnotra_internal_tests velnotra_reload_tests
  velnotra_wrapper_tests)

logdir=build/logs
mkdir -p "$logdir"
passed=0
failed=0
status=0
for program in "${programs[@]}"; do
  log=$logdir/valgrind-$program.log
  echo "== valgrind $program"
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --suppressions=scripts/valgrind.supp --num-callers=30 \
    "build/linux/bin/$program" >"$log" 2>&1
  rc=$?
  grep -E '^\[  (PASSED|FAILED)  \]|ERROR SUMMARY|definitely lost|still reachable' "$log"
  ok=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$log")
  bad=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below.*/\1/p' "$log")
  passed=$((passed + ${ok:-0}))
  failed=$((failed + ${bad:-0}))
  if [ "$rc" -ne 0 ]; then
    status=1
    if [ "$rc" -eq 99 ]; then
      echo "== valgrind $program: memcheck found errors (see $log)"
      failed=$((failed + 1))
    elif [ -z "$bad" ]; then
      echo "== valgrind $program: exit $rc (see $log)"
      failed=$((failed + 1))
    fi
  fi
done
echo "valgrind: $passed passed, $failed failed"
exit $status
