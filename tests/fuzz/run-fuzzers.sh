#!/usr/bin/env bash
# Runs each fuzz target of a sanitizer build for a bounded time, starting from
# its committed corpus. New inputs go to a scratch folder (the committed corpus
# is not changed); a finding is saved as <build>/fuzz-findings/<target>-crash-...
# and fails the run. Prints one line of figures per target.
#
# Usage: tests/fuzz/run-fuzzers.sh [build folder] [seconds per target] [target...]
#   tests/fuzz/run-fuzzers.sh build-san 30            # what CI runs
#   tests/fuzz/run-fuzzers.sh build-san 3600 csv_import
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build-san}" && pwd)"
seconds="${2:-30}"
shift $(($# > 2 ? 2 : $#))
# shellcheck source=../../.ci/sanitizer-env.sh
source "$root/.ci/sanitizer-env.sh"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz-targets.txt"
fi

findings="$build/fuzz-findings"
logs="$build/fuzz-logs"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Targets that write files (settings, pictures) do so in memory when they can.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR="$(mktemp -d /dev/shm/qn-fuzz.XXXXXX)"
  trap 'rm -rf "$scratch" "$TMPDIR"' EXIT
fi
mkdir -p "$findings" "$logs"

failed=0
printf '%-16s %10s %8s %7s %s\n' target executions exec/s corpus result
for t in "${targets[@]}"; do
  bin="$build/tests/fuzz/fuzz_$t"
  if [ ! -x "$bin" ]; then
    echo "$t: $bin not built (configure with -DQN_SANITIZE=address,undefined)" >&2
    exit 2
  fi
  mkdir -p "$scratch/$t"
  set +e
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$t-" "$scratch/$t" "$root/tests/fuzz/corpus/$t" >"$logs/$t.log" 2>&1
  rc=$?
  set -e
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -1)"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$t.log" | tail -1)"
  size="$(find "$scratch/$t" "$root/tests/fuzz/corpus/$t" -type f | wc -l)"
  if [ $rc -eq 0 ]; then
    result=clean
  else
    result="FINDING (exit $rc, log $logs/$t.log)"
    failed=1
  fi
  printf '%-16s %10s %8s %7s %s\n' "$t" "${runs:-?}" "${speed:-?}" "$size" "$result"
  if [ $rc -ne 0 ]; then
    grep -E 'ERROR|invariant broken|SUMMARY|Test unit written' "$logs/$t.log" | head -20 >&2 || true
  fi
done
exit $failed
