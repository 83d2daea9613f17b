#!/usr/bin/env bash
# Builds velnotra_bench for Linux (the default) or for the 32-bit DLL, runs it
# (the DLL's under wine) and prints every benchmark's time per call and
# throughput with its ratio to the limit (strlen + memcpy of the same bytes)
# and to each of its baselines.
#
#   bash scripts/bench.sh [linux|windows] [velnotra_bench options...]
#   bash scripts/bench.sh linux --benchmark_filter='text/' --benchmark_min_time=1
#   bash scripts/bench.sh windows --benchmark_filter='/(16|64|127)/' \
#     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#
# The results stay in build/<linux|windows>-bench/bench.json (Google
# Benchmark's JSON) and bench.txt (its console output); bench/report.py
# prints them again, with --markdown as a table.
#
# The benchmark needs Debian's libbenchmark-dev, zlib1g-dev, libdeflate-dev
# and libisal-dev natively; for the DLL, libz-mingw-w64-dev and the sources
# of Google Benchmark and libdeflate, which `apt-get source` unpacks into
# build/_sources (a deb-src entry for Debian's archive is added first if
# apt has none).  Run as root, the script installs what is missing;
# otherwise it says what to install.
set -euo pipefail
cd "$(dirname "$0")/.."

target=linux
if [ $# -gt 0 ] && { [ "$1" = linux ] || [ "$1" = windows ]; }; then
  target=$1
  shift
fi
preset=$target-bench
build=build/$preset

bash scripts/install-deps.sh
. scripts/apt.sh

is_root() { [ "$(id -u)" -eq 0 ]; }

apt_updated=no
apt_update() {
  if [ $apt_updated = no ]; then
    apt_get "updating the package lists" update
    apt_updated=yes
  fi
}

# Installs what is missing of the packages named (as root), or says what to
# install and stops.
need_packages() {
  bash scripts/install-deps.sh --packages "$@" || exit 1
}

# apt-get source needs a deb-src entry; a fresh machine has none.  The one
# added names Debian's own archive for this release, main only.
has_deb_src() { apt-get source --print-uris benchmark >/dev/null 2>&1; }
ensure_deb_src() {
  has_deb_src && return 0
  if ! is_root; then
    echo "velnotra bench: apt has no deb-src entry; as root add one for Debian's archive" >&2
    exit 1
  fi
  # An entry may be there with its index not fetched yet.
  apt_update
  has_deb_src && return 0
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "velnotra bench: adding a deb-src entry for Debian $codename"
  cat >/etc/apt/sources.list.d/velnotra-debian-src.sources <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt_updated=no
  apt_update
}

# Unpacks Debian's source package into build/_sources/<name>-<version> and
# points build/_sources/<name> at it.
fetch_source() {
  local package=$1 sources=build/_sources dir
  mkdir -p "$sources"
  dir=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | sort -V | tail -1)
  if [ -z "$dir" ]; then
    ensure_deb_src
    (cd "$sources" && apt_get "unpacking Debian's source of $package into $sources" source \
      "$package") || exit 1
    dir=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | sort -V | tail -1)
  fi
  ln -sfn "$(basename "$dir")" "$sources/$package"
}

options=(--benchmark_min_time=0.2 --benchmark_out=bench.json --benchmark_out_format=json)

case $target in
  linux)
    need_packages libbenchmark-dev zlib1g-dev libdeflate-dev libisal-dev python3
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "velnotra bench: running $build/bin/velnotra_bench (console output in $build/bench.txt)"
    (cd "$build" && ./bin/velnotra_bench "${options[@]}" "$@" >bench.txt)
    ;;
  windows)
    need_packages libz-mingw-w64-dev dpkg-dev python3
    fetch_source benchmark
    fetch_source libdeflate
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "velnotra bench: running $build/bin/velnotra_bench.exe under wine" \
      "(console output in $build/bench.txt)"
    (cd "$build" && WINEPREFIX="$PWD/wineprefix" WINEDEBUG=-all \
      ./wine-run bin/velnotra_bench.exe "${options[@]}" "$@" >bench.txt)
    ;;
esac

python3 bench/report.py "$build/bench.json"
