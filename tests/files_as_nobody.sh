#!/bin/sh
# Runs one GoogleTest case of a Windows test program under wine as the
# unprivileged user nobody: wine run as root writes through a read-only
# attribute, so the refusal can only be seen by someone else.  Wine runs
# only in a prefix that its user owns, so the program and the DLLs beside it
# are copied into a fresh directory of nobody's with a prefix of its own,
# which goes again when the run ends.  The case must run and pass: skipped
# counts as failed.
#
#   files_as_nobody.sh WINE_RUN PROGRAM TEST_NAME
#
# Exit status 77 (the test is skipped) when not run as root: then the
# ordinary run of the case is unprivileged already.
set -u
wine_run=$1 program=$2 test_name=$3

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the ordinary run of $test_name is unprivileged already"
  exit 77
fi
if ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
  echo "no user nobody or no setpriv: $test_name cannot be run unprivileged"
  exit 1
fi

work=$(mktemp -d /tmp/velnotra-nobody.XXXXXX) || exit 1
if ! { cp "$program" "$(dirname "$program")"/*.dll "$work"/ && chown -R nobody: "$work" &&
  chmod 0755 "$work"; }; then
  rm -rf "$work"
  exit 1
fi
as_nobody() {
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env -u XDG_RUNTIME_DIR -u TMPDIR HOME="$work" WINEPREFIX="$work/prefix" "$wine_run" "$@"
}

log=$work/output.txt
as_nobody "$work/$(basename "$program")" --gtest_filter="$test_name" >"$log" 2>&1
rc=$?
as_nobody --server -k >/dev/null 2>&1
as_nobody --server -w >/dev/null 2>&1
grep -v '^wine: ' "$log"
if [ "$rc" -eq 0 ] && grep -q '^\[  PASSED  \] 1 test' "$log" && ! grep -q '^\[  SKIPPED \]' "$log"; then
  status=0
else
  echo "$test_name did not run and pass as nobody (exit $rc)"
  status=1
fi
rm -rf "$work"
exit $status
