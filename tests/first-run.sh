#!/usr/bin/env bash
# A fresh clone's first ./run as a new user would make it: a new home directory, a clean build
# directory, under Xvfb at 1280 x 1024. ./run must build the program and the setup tool, create the
# default installation and show the program's first window; Enter closes it, and the program must
# then end with exit code 0, which it reaches only after its exit procedures (every work area
# committed and closed; test_startup's StartErrors tests check the areas themselves). A second
# ./run must start without building anything.
#
#   tests/first-run.sh [REPOSITORY]    (default: the committed HEAD of this checkout)
#
# Without an X server (xvfb-run) or xdotool it says so and skips (exit 0). SHOTS=DIR keeps a
# screenshot of the first window there. The ccache of the calling user is kept, for speed only.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repo="${1:-$here}"

for tool in xvfb-run Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "first-run: SKIPPED: $tool is not installed, so no display server can be started"
    exit 0
  fi
done

work="$(mktemp -d /tmp/sorvanta-first-run.XXXXXX)"
trap 'rm -rf "$work"' EXIT
git clone -q "$repo" "$work/clone"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export HOME="$work/home"
mkdir -p "$HOME"
unset SORVANTA_HOME SORVANTA_BUILD QT_QPA_PLATFORM
inst="$HOME/.local/share/sorvanta"

# One ./run: waits for the first window, optionally shoots it, presses Enter; prints the exit code.
cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
cd "$1"
start=$(date +%s)
./run > "$2.out" 2> "$2.err" &
pid=$!
win=""
while kill -0 "$pid" 2>/dev/null; do
  win=$(xdotool search --name "H I N W E I S" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 1
done
if [ -z "$win" ]; then
  wait "$pid"; echo "ended before its first window: $?" > "$2.code"; exit 0
fi
echo "$(( $(date +%s) - start ))" > "$2.seconds"
sleep 1
[ -n "${SHOTS:-}" ] && command -v import >/dev/null && import -window root "$SHOTS/first-run-$(basename "$2").png"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers Return
for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echo "still running after Enter" > "$2.code"; exit 0; fi
wait "$pid"; echo $? > "$2.code"
DRIVE
chmod +x "$work/drive.sh"

fail() { echo "first-run: FAILED: $*"; exit 1; }
for n in 1 2; do
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/drive.sh" "$work/clone" "$work/run$n" \
    || fail "xvfb-run could not start the display server"
  code="$(cat "$work/run$n.code")"
  [ "$code" = 0 ] || { cat "$work/run$n.err"; fail "run $n: $code"; }
  ! grep -q -e terminate -e Aborted "$work/run$n.err" || fail "run $n: $(cat "$work/run$n.err")"
  echo "first-run: run $n showed the first window after $(cat "$work/run$n.seconds") s and ended with 0"
done
grep -q "Neue Installation in $inst" "$work/run1.out" || fail "no installation was made: $(cat "$work/run1.out")"
! grep -q "Neue Installation" "$work/run2.out" || fail "the second run made the installation again"
! grep -q "Building" "$work/run2.out" || fail "the second run built something"
for f in mwstdat.dbf daten/mwstdat.dbf daten/best.dbf daten/xauftrnr.ntx daten/hilfetip.dbf; do
  [ -e "$inst/$f" ] || fail "the installation lacks $f"
done
[ ! -s "$inst/sorvanta-error.log" ] || fail "errors were logged: $(cat "$inst/sorvanta-error.log")"
echo "first-run: OK"
