#!/usr/bin/env bash
# Builds the packages of velnotra with CPack and, with --test, tests them the
# way a user takes them.
#
#   scripts/package.sh [--test] PLATFORM...
#
#   win32  build/packages/velnotra-VERSION-win32.zip (mingw-w64 i686)
#   win64  build/packages/velnotra-VERSION-win64.zip (mingw-w64 x86_64)
#   deb    build/packages/*_VERSION_ARCH.deb: libvelnotra0, libvelnotra-dev,
#          velnotra and, once the binding installs itself, python3-velnotra
#
# --test, zips: unpack into a fresh folder, build a C host against the
# mingw import library with mingw and one against velnotra.lib with
# lld-link, run both and the tool under wine.  --test, debs: as root,
# install them with dpkg -i, build a consumer with pkg-config and one with
# find_package, run them, the tool, the Pascal test program and the Python
# binding from the installed files, then purge the packages and check that
# none of their files is left.  Not as root (or with VELNOTRA_DEB_TEST=extract)
# the same checks run in a throwaway root made with dpkg-deb -x.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

testing=false
if [ "${1:-}" = --test ]; then
  testing=true
  shift
fi
[ $# -gt 0 ] || { sed -n '2,20p' "$0" >&2; exit 2; }

out=build/packages
mkdir -p "$out"
passed=0
failed=0

# check WHAT COMMAND...: one counted check; its output is shown when it fails.
check() {
  local what=$1 log
  shift
  if log=$("$@" 2>&1); then
    echo "  ok: $what"
    passed=$((passed + 1))
  else
    echo "  FAILED: $what"
    sed 's/^/    /' <<<"$log"
    failed=$((failed + 1))
  fi
}

# expect_output PATTERN COMMAND...: the command succeeds and prints PATTERN.
expect_output() {
  local pattern=$1 output
  shift
  output=$("$@" 2>&1) || { echo "$output"; return 1; }
  grep -qE "$pattern" <<<"$output" || { echo "$output"; echo "(expected: $pattern)"; return 1; }
}

# build_packages PLATFORM: configures build/package-PLATFORM (library, tool
# and packages only) and runs CPack into build/packages.
build_packages() {
  local platform=$1 build=build/package-$1
  local options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DVELNOTRA_WERROR=ON
                 -DVELNOTRA_BUILD_TESTS=OFF -DVELNOTRA_BUILD_EXAMPLES=OFF
                 -DVELNOTRA_CPU_FEATURE_OVERRIDE=OFF)
  case $platform in
    win32) options+=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake) ;;
    win64) options+=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake) ;;
    deb) options+=(-DCMAKE_INSTALL_PREFIX=/usr) ;;
    *) echo "package: no platform $platform (win32, win64, deb)" >&2; return 2 ;;
  esac
  cmake -S . -B "$build" --no-warn-unused-cli "${options[@]}" >/dev/null &&
    cmake --build "$build" >"$build/build.log" 2>&1 &&
    remove_old_packages "$platform" &&
    cpack --config "$build/CPackConfig.cmake" -B "$out" >"$build/cpack.log" 2>&1 || {
      cat "$build/build.log" "$build/cpack.log" 2>/dev/null
      return 1
    }
  rm -rf "$out/_CPack_Packages"
  sed -n 's/^CPack: - package: \(.*\) generated\./  made \1/p' "$build/cpack.log"
}

# Packages of an earlier run would be tested as if made now.
remove_old_packages() {
  case $1 in
    deb) rm -f "$out"/*.deb "$out"/*.deb.sha256 ;;
    *) rm -f "$out"/velnotra-*-"$1".zip "$out"/velnotra-*-"$1".zip.sha256 ;;
  esac
}

version_of() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/package-$1/CMakeCache.txt"
}

# --- zips -----------------------------------------------------------------

zip_has_files() {
  local root=$1 file missing=0
  for file in bin/velnotra.dll bin/velnotra.exe lib/libvelnotra.dll.a lib/velnotra.lib \
              lib/velnotra.def include/velnotra.h pascal/velnotra.pas README.md LICENSE \
              CHANGELOG.md lib/pkgconfig/velnotra.pc lib/cmake/velnotra/velnotraConfig.cmake; do
    [ -f "$root/$file" ] || { echo "missing $file"; missing=1; }
  done
  return $missing
}

dll_machine_is() {
  objdump -f "$1" | grep -q "file format $2"
}

test_zip() {
  local platform=$1 triple machine format
  case $platform in
    win32) triple=i686-w64-mingw32 machine=x86 format=pei-i386 ;;
    win64) triple=x86_64-w64-mingw32 machine=x64 format=pei-x86-64 ;;
  esac
  local build=build/package-$platform version
  version=$(version_of "$platform")
  local name=velnotra-$version-$platform
  local work=$build/zip-test
  rm -rf "$work" && mkdir -p "$work"
  echo "== testing $out/$name.zip"
  check "unpacks into a fresh folder" cmake -E chdir "$work" cmake -E tar xf "$PWD/$out/$name.zip"
  local root=$work/$name
  check "holds the DLL, import libraries, .def, headers, tool, Pascal unit, docs" zip_has_files "$root"
  check "the DLL is $format" dll_machine_is "$root/bin/velnotra.dll" "$format"
  check "a C host builds with mingw against libvelnotra.dll.a" \
    "$triple-gcc" -O2 -Wall -Werror -I"$root/include" tests/tool/consumer/consumer.c \
    -L"$root/lib" -lvelnotra -o "$root/bin/consumer.exe"
  check "the mingw host runs under wine" expect_output "velnotra answered" \
    cmake -E chdir "$root/bin" "$PWD/$build/wine-run" consumer.exe
  check "a host links velnotra.lib with lld-link" link_with_lld "$triple" "$machine" "$root"
  check "the lld-link host runs under wine" \
    cmake -E chdir "$root/bin" "$PWD/$build/wine-run" msvc_host.exe
  check "the tool runs under wine" expect_output "^velnotra $version" \
    "$build/wine-run" "$root/bin/velnotra.exe" --version
  WINEPREFIX=$PWD/$build/wineprefix wineserver -k 2>/dev/null
}

# MSVC's x86 linker asks for SafeSEH-ready objects; dlltool's import
# objects do not say they are, so the 32-bit link turns the table off.
link_with_lld() {
  local triple=$1 machine=$2 root=$3 safeseh=()
  [ "$machine" = x86 ] && safeseh=(/safeseh:no)
  "$triple-gcc" -O2 -Wall -Werror -ffreestanding -fno-asynchronous-unwind-tables \
    -fno-stack-protector -I"$root/include" -c tests/package/msvc_host.c -o "$root/msvc_host.o" &&
    lld-link /nologo /nodefaultlib /entry:host_main /subsystem:console /machine:"$machine" \
      "${safeseh[@]}" "$root/msvc_host.o" "$root/lib/velnotra.lib" \
      /out:"$root/bin/msvc_host.exe"
}

# --- Debian packages --------------------------------------------------------

deb_packages=(libvelnotra0 libvelnotra-dev velnotra python3-velnotra)

# dpkg takes one lock for the whole machine: wait while someone else holds it.
dpkg_locked() {
  local tries=0 output
  until output=$(dpkg "$@" 2>&1); do
    tries=$((tries + 1))
    if [ $tries -ge 30 ] || ! grep -q "lock" <<<"$output"; then
      echo "$output"
      return 1
    fi
    sleep 2
  done
}

# Everything below ROOT that the consumers need; ROOT is empty for the system.
deb_consumers() {
  local root=$1 work=$2 multiarch=$3 version=$4
  local libdir=$root/usr/lib/$multiarch
  local env_run=(env) cmake_prefix=() pc_env=(env)
  if [ -n "$root" ]; then
    env_run=(env LD_LIBRARY_PATH="$libdir" VELNOTRA_LIBRARY="$libdir/libvelnotra.so.0")
    cmake_prefix=(-DCMAKE_PREFIX_PATH="$root/usr")
    pc_env=(env PKG_CONFIG_LIBDIR="$libdir/pkgconfig" PKG_CONFIG_PATH=)
  fi
  check "libvelnotra.so.0 has the SONAME libvelnotra.so.0" expect_output \
    "SONAME.*\[libvelnotra\.so\.0\]" readelf -d "$libdir/libvelnotra.so.0"
  check "a consumer builds with pkg-config" build_pkg_config_consumer "$work" "${pc_env[@]}"
  check "the pkg-config consumer runs" expect_output "velnotra answered" \
    "${env_run[@]}" sh -c "cd '$work' && ./consumer-pkg-config"
  check "a consumer builds with find_package" build_cmake_consumer "$work" "${cmake_prefix[@]}"
  check "the find_package consumer runs" expect_output "velnotra answered" \
    "${env_run[@]}" sh -c "cd '$work' && cmake-consumer/consumer"
  check "the tool runs" expect_output "^velnotra $version" "${env_run[@]}" "$root/usr/bin/velnotra" --version
  check "the Pascal unit compiles and runs against the library" "${env_run[@]}" \
    cmake -DFPC="$(command -v fpc)" -DUNIT_DIR="$root/usr/share/velnotra/pascal" \
    -DPROGRAM="$PWD/bindings/pascal/tests/velnotra_test.pas" -DLIBRARY_DIR="${root:+$libdir}" \
    -DWORK_DIR="$work/pascal" -P bindings/pascal/tests/run_test.cmake
  # The package is for Debian's interpreter, whatever python3 comes first
  # on PATH.
  if [ -n "$has_python" ]; then
    check "the Python binding imports from the installed files" expect_output "^/usr/.* 0x29b1$" \
      "${env_run[@]}" PYTHONPATH="${root:+$root/usr/lib/python3/dist-packages}" sh -c \
      "cd '$work' && /usr/bin/python3 -c 'import velnotra; print(velnotra.__file__[len(\"$root\"):], hex(velnotra.crc16(\"123456789\")))'"
  fi
}

build_pkg_config_consumer() {
  local work=$1
  shift
  local flags
  flags=$("$@" pkg-config --cflags --libs velnotra) &&
    cc -O2 -Wall -Werror tests/tool/consumer/consumer.c $flags -o "$work/consumer-pkg-config"
}

build_cmake_consumer() {
  local work=$1
  shift
  cmake -S tests/tool/consumer/cmake -B "$work/cmake-consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "$@" >/dev/null && cmake --build "$work/cmake-consumer" >/dev/null
}

files_gone() {
  local list=$1 path left=0
  while read -r path; do
    [ -z "$path" ] && continue
    if [ -d "$path" ]; then
      # Shared directories stay (/usr/include); the packages' own must go.
      case $path in *velnotra*) echo "left: $path/"; left=1 ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
      echo "left: $path"
      left=1
    fi
  done <"$list"
  return $left
}

packages_unknown() {
  local package left=0
  for package in "$@"; do
    if dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qv "not-installed"; then
      echo "dpkg still knows $package"
      left=1
    fi
    ls /var/lib/dpkg/info/"$package".* 2>/dev/null && left=1
  done
  return $left
}

test_debs() {
  local version arch
  version=$(version_of deb)
  arch=$(dpkg --print-architecture)
  local work=$PWD/build/package-deb/deb-test
  rm -rf "$work" && mkdir -p "$work"
  local debs=() packages=() package deb
  has_python=""
  for package in "${deb_packages[@]}"; do
    for deb in "$out/${package}_${version}_$arch.deb" "$out/${package}_${version}_all.deb"; do
      [ -f "$deb" ] && { debs+=("$deb"); packages+=("$package"); }
    done
  done
  [ -f "$out/python3-velnotra_${version}_$arch.deb" ] && has_python=yes
  echo "== testing ${debs[*]}"
  check "libvelnotra0, libvelnotra-dev and velnotra were made" \
    test -f "$out/libvelnotra0_${version}_$arch.deb" -a -f "$out/libvelnotra-dev_${version}_$arch.deb" \
    -a -f "$out/velnotra_${version}_$arch.deb"
  check "libvelnotra0 depends on libc6 (dpkg-shlibdeps)" expect_output "libc6 \(>= " \
    dpkg-deb -f "$out/libvelnotra0_${version}_$arch.deb" Depends
  check "libvelnotra0 has a shlibs entry for libvelnotra.so.0" expect_output \
    "^libvelnotra 0 libvelnotra0 " dpkg-deb -I "$out/libvelnotra0_${version}_$arch.deb" shlibs
  check "libvelnotra-dev depends on libvelnotra0 (= $version)" expect_output \
    "libvelnotra0 \(= $version\)" dpkg-deb -f "$out/libvelnotra-dev_${version}_$arch.deb" Depends
  local multiarch
  multiarch=$(dpkg-deb -c "$out/libvelnotra0_${version}_$arch.deb" |
              sed -n 's|.* \./usr/lib/\(.*\)/libvelnotra\.so\.0 .*|\1|p')
  if [ "$(id -u)" -eq 0 ] && [ "${VELNOTRA_DEB_TEST:-system}" != extract ]; then
    echo "  (as root: installing on this machine, purged afterwards)"
    for package in "${packages[@]}"; do
      if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        echo "  FAILED: $package is installed already; remove it first (dpkg -P $package)"
        failed=$((failed + 1))
        return
      fi
    done
    trap 'dpkg_locked -P '"${packages[*]}"' >/dev/null 2>&1' EXIT
    check "dpkg -i installs them" dpkg_locked -i "${debs[@]}"
    for package in "${packages[@]}"; do dpkg -L "$package"; done 2>/dev/null | sort -u >"$work/files"
    deb_consumers "" "$work" "$multiarch" "$version"
    check "dpkg -P removes them" dpkg_locked -P "${packages[@]}"
    trap - EXIT
    check "none of their files is left" files_gone "$work/files"
    check "dpkg keeps no record of them" packages_unknown "${packages[@]}"
  else
    echo "  (not installing on this machine: a throwaway root made with dpkg-deb -x)"
    local root=$work/root
    mkdir -p "$root"
    for deb in "${debs[@]}"; do check "dpkg-deb -x $(basename "$deb")" dpkg-deb -x "$deb" "$root"; done
    deb_consumers "$root" "$work" "$multiarch" "$version"
    rm -rf "$root"
    check "the throwaway root is gone" test ! -e "$root"
  fi
}

status=0
for platform in "$@"; do
  echo "== packaging $platform"
  if ! build_packages "$platform"; then
    echo "  FAILED: building the $platform packages"
    failed=$((failed + 1))
    status=1
    continue
  fi
  if $testing; then
    case $platform in
      deb) test_debs ;;
      *) test_zip "$platform" ;;
    esac
  fi
done
if $testing; then
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ] || status=1
fi
exit $status
