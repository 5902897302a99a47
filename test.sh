#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# With QN_SANITIZE_CI=1 (set by .ci/run) it then builds everything again with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, folder build-san),
# runs the whole suite there and runs each fuzz target for QN_FUZZ_SECONDS
# (30) seconds; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
step() {
  echo "== $1: $(($(date +%s) - step_start)) s" >&2
  step_start=$(date +%s)
}
step_start=$(date +%s)
./scripts/install-deps.sh
step "set-up"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
step "build"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 300)
step "tests"

if [ "${QN_SANITIZE_CI:-0}" = 1 ]; then
  source .ci/sanitizer-env.sh
  # The benchmarks only measure; under the sanitizers their figures mean nothing.
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_SANITIZE=address,undefined \
    -DQN_BUILD_BENCH=OFF >/dev/null
  cmake --build build-san -j"$(nproc)"
  step "sanitizer build"
  (cd build-san && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600)
  step "sanitizer tests"
  tests/fuzz/run-fuzzers.sh build-san "${QN_FUZZ_SECONDS:-30}"
  step "fuzzing"
fi
