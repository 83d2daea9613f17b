#!/usr/bin/env bash
# Runs the export tests of the library as shipped (built without
# VELNOTRA_CPU_FEATURE_OVERRIDE, so it reads no environment) under qemu's
# emulation of older processors, and checks that the library detects exactly
# the features of each model: Conroe (SSSE3), Nehalem (SSE4.1, POPCNT),
# Westmere (PCLMULQDQ) and Haswell (AVX2).  The build also runs the
# export-table test, which checks that this library imports no environment
# reader.
#
#   scripts/cpu-models.sh
set -uo pipefail
cd "$(dirname "$0")/.."

if ! command -v qemu-x86_64 >/dev/null; then
  echo "cpu-models: qemu-x86_64 is not installed (apt-get install qemu-user)" >&2
  echo "cpu-models: 0 passed, 1 failed"
  exit 1
fi
build=build/linux-shipped
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELNOTRA_WERROR=ON \
         -DVELNOTRA_CPU_FEATURE_OVERRIDE=OFF -DVELNOTRA_BUILD_EXAMPLES=OFF >/dev/null &&
       cmake --build "$build" --target velnotra velnotra_export_tests velnotra_internal_tests; }; then
  echo "cpu-models: the build failed"
  echo "cpu-models: 0 passed, 1 failed"
  exit 1
fi

passed=0
failed=0
check() {
  local label=$1
  shift
  if "$@" >"$build/cpu-models-$label.log" 2>&1; then
    echo "ok      $label"
    passed=$((passed + 1))
  else
    echo "FAILED  $label (see $build/cpu-models-$label.log)"
    failed=$((failed + 1))
  fi
}

check export_table ctest --test-dir "$build" -R '^export_table$' --output-on-failure

models=("Conroe=sse2,ssse3" "Nehalem=sse2,ssse3,sse4.1,popcnt"
        "Westmere=sse2,ssse3,sse4.1,popcnt,pclmul"
        "Haswell-v4=sse2,ssse3,sse4.1,popcnt,pclmul,avx2")
for model in "${models[@]}"; do
  name=${model%%=*}
  check "$name.detection" env VELNOTRA_TEST_EXPECTED_CPU_FEATURES="${model#*=}" \
    qemu-x86_64 -cpu "$name" "$build/bin/velnotra_internal_tests" \
    --gtest_filter='CpuFeatureDetection.*'
  check "$name.exports" qemu-x86_64 -cpu "$name" "$build/bin/velnotra_export_tests"
done

echo "cpu-models: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
