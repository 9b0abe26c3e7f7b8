#!/usr/bin/env bash
# A fresh clone's first ./run as a new user would make it: a new home directory, a clean build
# directory, under Xvfb at 1280 x 1024. ./run must build the program and the setup tool, create the
# default installation and open the case window; there the user types a new order number, presses
# "Neu", types the deceased's name and leaves with F10 and "Ja" (the keys go through the program's
# script player, ./run --play, as the events a user's keyboard makes). The program must end with
# exit code 0, which it reaches only after its exit procedures. A second ./run must start without
# building anything, show the case typed before and find it by its typed number.
#
#   tests/first-run.sh [REPOSITORY]    (default: the committed HEAD of this checkout)
#
# Without an X server (xvfb-run) it says so and skips (exit 0). The ccache of the calling user is
# kept, for speed only.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repo="${1:-$here}"

for tool in xvfb-run Xvfb; do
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

cat > "$work/run1.play" <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
dump
answer Yes
key F10
P
cat > "$work/run2.play" <<'P'
dump
focus cStringS
type 4711
press suche Nr.
dump
answer Yes
key F10
P

fail() { echo "first-run: FAILED: $*"; exit 1; }
for n in 1 2; do
  set +e
  (cd "$work/clone" && timeout -k 10 3600 xvfb-run -a -s "-screen 0 1280x1024x24" ./run --play "$work/run$n.play" \
    > "$work/run$n.out" 2> "$work/run$n.err")
  code=$?
  set -e
  [ "$code" = 0 ] || { cat "$work/run$n.err"; fail "run $n ended with $code"; }
  ! grep -q -e terminate -e Aborted "$work/run$n.err" || fail "run $n: $(cat "$work/run$n.err")"
  grep -qxF "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen" "$work/run$n.out" \
    || fail "run $n showed no case window: $(cat "$work/run$n.out")"
  echo "first-run: run $n opened the case window and ended with 0"
done
grep -q "Neue Installation in $inst" "$work/run1.out" || fail "no installation was made: $(cat "$work/run1.out")"
grep -qxF "@notice Neue Auftrag-Nr.:   4711 angelegt." "$work/run1.out" || fail "no case was made: $(cat "$work/run1.out")"
! grep -q "Neue Installation" "$work/run2.out" || fail "the second run made the installation again"
! grep -q "Building" "$work/run2.out" || fail "the second run built something"
grep -qxF "name=Mustermann" "$work/run2.out" || fail "the case typed before is not shown: $(cat "$work/run2.out")"
grep -qxF "@notice Auftrag gefunden." "$work/run2.out" || fail "the typed number found nothing: $(cat "$work/run2.out")"
for f in mwstdat.dbf daten/mwstdat.dbf daten/best.dbf daten/xauftrnr.ntx daten/hilfetip.dbf; do
  [ -e "$inst/$f" ] || fail "the installation lacks $f"
done
[ ! -s "$inst/sorvanta-error.log" ] || fail "errors were logged: $(cat "$inst/sorvanta-error.log")"
echo "first-run: OK"
