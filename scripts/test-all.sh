#!/usr/bin/env bash
# Builds and runs every test of velnotra: the Linux library natively, the
# same suite with AddressSanitizer and UndefinedBehaviorSanitizer, the 32-bit
# Windows DLL under wine, the native suite under valgrind's memcheck, the
# suite with ThreadSanitizer, the coverage report of src/ and a bounded run
# of every fuzz target.  Installs missing tools first when run as root.
#
#   scripts/test-all.sh [STEP...]
#
# Steps: the workflow presets linux, linux-sanitize, windows, linux-tsan, and
# valgrind, coverage, fuzz (default: all of them).  VELNOTRA_FUZZ_SECONDS sets
# the time per fuzz target (default 45).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1

logdir=build/logs
mkdir -p "$logdir"
passed=0
failed=0
status=0
timings=()

# run_step NAME COMMAND...: runs one step, logs it and adds its counts: the
# step's own "NAME: N passed, N failed" line where it prints one, otherwise
# ctest's summary.
run_step() {
  local name=$1 log="$logdir/$1.log" start=$SECONDS
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  timings+=("$(printf '%-16s %5ds' "$name" $((SECONDS - start)))")
  local total="" fails=""
  local own
  own=$(grep -E "^$name: [0-9]+ passed, [0-9]+ failed$" "$log" | tail -1)
  if [ -n "$own" ]; then
    fails=$(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$own")
    total=$(($(sed -E 's/.*: ([0-9]+) passed.*/\1/' <<<"$own") + fails))
  else
    local summary
    summary=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -1)
    if [ -n "$summary" ]; then
      total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
      fails=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    fi
  fi
  if [ -n "$total" ]; then
    passed=$((passed + total - fails))
    failed=$((failed + fails))
  fi
  if [ "$rc" -ne 0 ]; then
    echo "== $name FAILED (exit $rc)"
    status=1
    [ -n "$total" ] || failed=$((failed + 1))
  fi
}

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(linux linux-sanitize windows valgrind linux-tsan coverage fuzz)
for step in "${steps[@]}"; do
  case $step in
    valgrind) run_step valgrind bash scripts/valgrind.sh ;;
    coverage) run_step coverage bash scripts/coverage.sh ;;
    cpu-models) run_step cpu-models bash scripts/cpu-models.sh ;;
    fuzz) run_step fuzz bash scripts/fuzz.sh -t "${VELNOTRA_FUZZ_SECONDS:-45}" ;;
    *) run_step "$step" cmake --workflow --preset "$step" ;;
  esac
done

echo
echo "time per step:"
printf '  %s\n' "${timings[@]}"
echo
echo "velnotra: $passed passed, $failed failed"
exit $status
