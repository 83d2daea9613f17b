#!/usr/bin/env bash
# Installs what velnotra needs on Debian 12.  Run as root; otherwise it only
# says what is missing.
#   install-deps.sh         everything the tests need: the native toolchain,
#                           GoogleTest's sources, CLI11 (the tool's argument
#                           parser), valgrind, Python 3 with venv and
#                           pkg-config (tool, binding and package tests),
#                           clang with libFuzzer
#                           and the sanitizer runtimes (fuzz targets), gcovr
#                           (coverage), mingw-w64 and wine for both Windows
#                           architectures, fpc, lld and dpkg-dev (packages)
#   install-deps.sh build   only what building the library and the tool needs
set -euo pipefail

build_packages=(cmake ninja-build g++ libcli11-dev)
test_packages=(googletest valgrind python3 python3-venv pkg-config clang-14 libclang-rt-14-dev gcovr)
windows_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64)
# The packages' tests: the Pascal unit, lld-link for the MSVC import library,
# dpkg-shlibdeps.
package_packages=(fpc lld dpkg-dev)

wanted=("${build_packages[@]}")
if [ "${1:-all}" != build ]; then
  wanted+=("${test_packages[@]}" "${windows_packages[@]}" "${package_packages[@]}")
fi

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

echo "velnotra: installing ${missing[*]}"
if $needs_i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
