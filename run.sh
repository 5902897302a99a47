#!/usr/bin/env bash
# Installs what is missing, builds, starts the virtual register (qnsim) with
# the demo articles and logo on a pseudo-terminal, and opens the window on it.
# Without a display it runs a short headless demo with qnctl instead.
# Ending the window ends the virtual register started here.
# (./run.sh --screenshot renews docs/screenshot.png under a virtual X server.)
set -euo pipefail
cd "$(dirname "$0")"
root="$(pwd)"

./scripts/install-deps.sh
echo "Building (first time takes a few minutes)..."
build="${QN_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target qn-import-tool qnsim qnctl >/dev/null

tool="$root/$build/src/window/qn-import-tool"
qnsim="$root/$build/tools/qnsim/qnsim"
qnctl="$root/$build/tools/qnctl/qnctl"
link="/tmp/qn-demo-${USER:-$(id -un)}"
export QN_VIRTUAL_REGISTER="$link"

# The virtual register, with the demo articles and logo.
# The register rewrites its logo file after every upload: it gets a copy.
simlog="$(mktemp -t qnsim-XXXXXX.log)"
simlogo="$(mktemp -t qnsim-logo-XXXXXX.bmp)"
cp "$root/demo/logo.bmp" "$simlogo"
sim_args=(--items "$root/demo/demo.csv" --logo "$simlogo" --link "$link")
"$qnsim" "${sim_args[@]}" >"$simlog" 2>&1 &
sim_pid=$!
cleanup() {
  if kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -f "$simlog" "$simlogo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Wait (at most 10 s) for the register's line to appear.
for _ in $(seq 1 100); do
  [ -e "$link" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "The virtual register did not start:" >&2
    cat "$simlog" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -e "$link" ]; then
  echo "The virtual register did not open its line $link in time." >&2
  exit 1
fi
echo "Virtual register VR-71QN listening on $link -> $(head -n1 "$simlog")"

if [ "${1:-}" = "--screenshot" ]; then
  # The README's picture: the window under a virtual X server after reading the register.
  mkdir -p "$root/docs"
  xvfb-run -a -s "-screen 0 1280x800x24" "$tool" --demo-read --screenshot "$root/docs/screenshot.png"
  echo "Saved docs/screenshot.png"
  exit 0
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the window. The virtual register is the first entry of the port list; press Connect."
  "$tool"
  exit $?
fi

echo
echo "No display found (DISPLAY and WAYLAND_DISPLAY are not set): running the headless demo instead."
echo
echo "\$ qnctl --port $link info"
"$qnctl" --port "$link" info
echo
items="$(mktemp -t qn-demo-items-XXXXXX.csv)"
echo "\$ qnctl --port $link read-items $items"
if "$qnctl" --port "$link" read-items "$items"; then
  echo
  echo "Articles read from the register:"
  # PLU, VAT, price and name of each row.
  printf "  %5s  %-3s %10s  %s\n" PLU VAT Price Name
  tail -n +2 "$items" | tr -d '\r' |
    awk -F';' '{ for (i = 1; i <= NF; i++) gsub(/^"|"$/, "", $i);
                 printf "  %5s  %-3s %10s  %s\n", $1, $3, $6, $2 }'
fi
rm -f "$items"
