#!/usr/bin/env bash
# Builds and runs every test of velnotra: the Linux library natively, the
# same suite with AddressSanitizer and UndefinedBehaviorSanitizer, the 32-bit
# Windows DLL under wine and the 64-bit one under wine64, the native suite
# under valgrind's memcheck, the suite with ThreadSanitizer, the coverage
# report of src/ and a bounded run of every fuzz target.  Installs missing
# tools first when run as root.
#
#   scripts/test-all.sh [STEP...]
#
# Steps: format (every C and C++ file against .clang-format), the workflow
# presets linux, linux-sanitize, windows, windows64 and linux-tsan,
# cpu-models (the library as shipped under emulated older processors),
# package (the zips and .debs, built and tested by scripts/package.sh),
# valgrind, coverage, fuzz (default: all of them).
# VELNOTRA_FUZZ_SECONDS sets the time per fuzz target (default 45).
#
# Each step's whole output goes to build/logs/STEP.log; the terminal gets one
# line per step (its counts and time) and, at the end, every failing test
# with the log that shows it (for a ctest step, the test's own output is cut
# out into build/logs/STEP/TEST.log).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1

logdir=build/logs
mkdir -p "$logdir"
passed=0
failed=0
status=0
failures=()

# step_counts NAME LOG: "TOTAL FAILED" from the step's own "NAME: N passed,
# N failed" line where it prints one, otherwise from ctest's summary; nothing
# when the log has neither.
step_counts() {
  local name=$1 log=$2 line
  line=$(grep -E "^$name: [0-9]+ passed, [0-9]+ failed$" "$log" | tail -1)
  if [ -n "$line" ]; then
    sed -E 's/.*: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/' <<<"$line" |
      { read -r ok bad && echo "$((ok + bad)) $bad"; }
    return
  fi
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -1)
  [ -n "$line" ] && sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2 \1/' <<<"$line"
}

# ctest_failures LOG DIR: the tests in ctest's last list of failures in LOG,
# one "NAME<TAB>TEST_LOG" line each; every attempt's output of the test (the
# windows preset repeats a failing test) is cut out into DIR/NAME.log.
ctest_failures() {
  local log=$1 dir=$2 name
  sed -n '/^The following tests FAILED:/,/^[^[:space:]]/p' "$log" |
    sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \([^)]*\)$/\1/p' | sort -u |
    while IFS= read -r name; do
      mkdir -p "$dir"
      awk -v want="$name" '
        /^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: / {
          current = $0
          sub(/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: /, "", current)
          sub(/ .*/, "", current)
          keep = current == want
        }
        /^ +Start +[0-9]+: / || /tests passed, [0-9]+ tests? failed out of/ { keep = 0 }
        keep' "$log" >"$dir/$name.log"
      printf '%s\t%s\n' "$name" "$dir/$name.log"
    done
}

# script_failures LOG: the failures that the valgrind and fuzz scripts name,
# "NAME<TAB>LOG" each: GoogleTest's list of failed tests under "== valgrind
# PROGRAM" (in build/logs/valgrind-PROGRAM.log), and every line that points
# at a log with "(see LOG)" or "see LOG)".
script_failures() {
  awk -v logdir="$logdir" '
    /^== valgrind [^ :]+$/ { program = $3 }
    /^\[  FAILED  \] [^ ]+( \([0-9]+ ms\))?$/ && program != "" {
      printf "%s\t%s/valgrind-%s.log\n", $4, logdir, program
    }
    /see [^ )]+\)/ {
      path = $0
      sub(/.*see /, "", path)
      sub(/\).*/, "", path)
      what = $0
      if (what ~ / FAILED \(/) what = $1
      sub(/ *\(?(exit [0-9]+, )?see .*/, "", what)
      sub(/^== /, "", what)
      printf "%s\t%s\n", what, path
    }' "$1" | sort -u
}

# first_error LOG: the first compiler or linker error, else the first CMake
# error with the message lines that follow it (ctest's "CMake Error at"
# names only the place), else the first line that mentions a failure; cut
# to one summary line.
first_error() {
  local found
  found=$(grep -m1 -E '(^|[^A-Za-z_])(fatal )?error:|undefined reference' "$1")
  [ -n "$found" ] || found=$(grep -m1 -A4 -E '^CMake Error|Error running|Errors while' "$1")
  [ -n "$found" ] || found=$(grep -m1 -E 'error|FAILED|failed|Error' "$1")
  tr -s ' \n' ' ' <<<"$found" | cut -c1-300
}

# run_step NAME COMMAND...: runs one step into its log, prints its line and
# adds its counts and failures.
run_step() {
  local name=$1 log="$logdir/$1.log" start=$SECONDS
  shift
  printf '%-16s ' "$name"
  "$@" >"$log" 2>&1
  local rc=$? counts total="" fails=""
  counts=$(step_counts "$name" "$log")
  [ -n "$counts" ] && read -r total fails <<<"$counts"

  local found
  rm -rf "${logdir:?}/$name"
  found=$({
    ctest_failures "$log" "$logdir/$name"
    script_failures "$log"
  } | sort -u -t$'\t' -k1,1)
  if [ -n "$found" ]; then
    while IFS=$'\t' read -r test test_log; do
      failures+=("$name: $test  ($test_log)")
    done <<<"$found"
  elif [ "$rc" -ne 0 ]; then
    # No test to name: the build or the step's own set-up failed.
    local first
    first=$(first_error "$log")
    failures+=("$name: step failed (exit $rc) at: ${first:-no message}  ($log)")
  fi

  local result=ok
  if [ "$rc" -ne 0 ]; then
    result=FAILED
    status=1
    [ -n "$total" ] || { total=1 && fails=1; }
  fi
  local tally="no tests counted"
  if [ -n "$total" ]; then
    passed=$((passed + total - fails))
    failed=$((failed + fails))
    tally="$((total - fails)) passed, $fails failed"
  fi
  printf '%-6s %-26s %5ds  %s\n' "$result" "$tally" $((SECONDS - start)) "$log"
}

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(format linux linux-sanitize windows windows64 cpu-models package valgrind linux-tsan
  coverage fuzz)
for step in "${steps[@]}"; do
  case $step in
    package) run_step package bash scripts/package.sh --test win32 win64 deb ;;
    valgrind) run_step valgrind bash scripts/valgrind.sh ;;
    coverage) run_step coverage bash scripts/coverage.sh ;;
    cpu-models) run_step cpu-models bash scripts/cpu-models.sh ;;
    format) run_step format bash scripts/check-format.sh ;;
    fuzz) run_step fuzz bash scripts/fuzz.sh -t "${VELNOTRA_FUZZ_SECONDS:-45}" ;;
    *) run_step "$step" cmake --workflow --preset "$step" ;;
  esac
done

if [ ${#failures[@]} -gt 0 ]; then
  echo
  echo "failed:"
  printf '  %s\n' "${failures[@]}"
fi
echo
echo "velnotra: $passed passed, $failed failed"
exit $status
