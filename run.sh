#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool against the virtual register.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
./build/tools/qnctl/qnctl --help
