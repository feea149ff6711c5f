#!/usr/bin/env bash
# The first command to run: installs what is missing, builds the plug-in and
# kqz-host, and inspects the sample application at the default host version.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target kqz-host CFBundleKQZ
"$build/tools/kqz-host/kqz-host" inspect "$@"
