#!/usr/bin/env bash
# Installs what velnotra needs on Debian 12.  Run as root; otherwise it only
# says what is missing.
#   install-deps.sh         everything the tests need: the native toolchain,
#                           GoogleTest's sources, CLI11 (the tool's argument
#                           parser), valgrind, Python 3 with venv and
#                           pkg-config (tool, binding and package tests),
#                           clang with libFuzzer and the sanitizer runtimes
#                           (fuzz targets), gcovr (coverage), clang-format-14
#                           (the format check), qemu-user (older processors),
#                           mingw-w64 and wine for both Windows architectures,
#                           fpc, lld and dpkg-dev (packages)
#   install-deps.sh build   only what building the library and the tool needs
#   install-deps.sh --packages PACKAGE...
#                           exactly the packages named (for other scripts)
# apt-get's whole output goes to build/logs/apt.log; the terminal shows what
# is installed and how far it got.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt.sh

build_packages=(cmake ninja-build g++ libcli11-dev)
test_packages=(googletest valgrind python3 python3-venv pkg-config clang-14 libclang-rt-14-dev gcovr
  clang-format-14 qemu-user)
windows_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64)
# The packages' tests: the Pascal unit, lld-link for the MSVC import library,
# dpkg-shlibdeps.
package_packages=(fpc lld dpkg-dev)

case "${1:-all}" in
  --packages) shift && wanted=("$@") ;;
  build) wanted=("${build_packages[@]}") ;;
  *) wanted=("${build_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"
          "${package_packages[@]}") ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

needs_i386=false
for pkg in "${missing[@]}"; do
  case "$pkg" in *:i386) needs_i386=true ;; esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "velnotra: missing packages: ${missing[*]}" >&2
  echo "install them as root:" >&2
  if $needs_i386; then
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install ${missing[*]}" >&2
  else
    echo "  apt-get update && apt-get install ${missing[*]}" >&2
  fi
  exit 1
fi

echo "velnotra: ${#missing[@]} packages to install: ${missing[*]}"
if $needs_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "velnotra: adding the i386 architecture (for wine32)"
  dpkg --add-architecture i386
fi
apt_get "updating the package lists" update
apt_get "installing ${missing[*]} and what they depend on" install --no-install-recommends \
  "${missing[@]}"
echo "velnotra: installed ${missing[*]}"
