#!/usr/bin/env bash
# Builds the shared library and the velnotra tool, then runs `velnotra demo`:
# the start call, a profile-4 scramble written to a file, the file measured and
# read back, and the text unscrambled, each step printed.  Ends with the next
# steps: the tool on PATH, the Python package, the installed C package.
# Installs the build tools first when run as root.  Arguments go to the demo
# (velnotra demo --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELNOTRA_BUILD_TESTS=OFF &&
       cmake --build build/demo --target velnotra_cli velnotra; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "velnotra: the build failed" >&2
  exit 1
fi
echo "velnotra: built build/demo/bin/velnotra and build/demo/lib/libvelnotra.so"
build/demo/bin/velnotra demo "$@"

cat <<'EOF'

velnotra: next steps
  The tool on your PATH (~/.local/bin on most systems):
    cmake --install build/demo --prefix ~/.local --component tool
    velnotra --help
  The Python package, in a virtual environment with the library beside it:
    python3 -m venv ~/.venvs/velnotra
    cmake --install build/demo --prefix ~/.venvs/velnotra --component library
    ~/.venvs/velnotra/bin/pip install --no-build-isolation ./bindings/python
    ~/.venvs/velnotra/bin/python3 -c 'import velnotra; print(velnotra.trim("  x  "))'
  The C package for your own programs (header, library, pkg-config, CMake):
    cmake --install build/demo --prefix /opt/velnotra
    then "Installing" in README.md
EOF
