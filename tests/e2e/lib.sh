# Sourced by every end-to-end script. The programs come from ctest's environment (OMBRAX, SV_SETUP,
# RTCLI, SVCLI); run by hand, they default to the build directory next to the sources.
set -euo pipefail
_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_build="${SORVANTA_BUILD:-$_here/../../build}"
: "${OMBRAX:=$_build/src/app/ombrax}" "${SV_SETUP:=$_build/tools/sorvanta-setup/sorvanta-setup}"
: "${RTCLI:=$_build/tools/rtcli/rtcli}" "${SVCLI:=$_build/tools/svcli/svcli}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/sv_e2e.XXXXXX")"
declare -A _bg_pid=()  # programs started by bg_play and not yet ended, by tag
_cleanup() {
  local t
  for t in "${!_bg_pid[@]}"; do kill "${_bg_pid[$t]}" 2>/dev/null || true; done
  for t in "${!_bg_pid[@]}"; do wait "${_bg_pid[$t]}" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap _cleanup EXIT
INST="$E2E_TMP/inst"   # the installation (start directory)
# The program's private work files (its scratch directory) stay inside the test's folder.
export TMPDIR="$E2E_TMP/tmp"; mkdir -p "$TMPDIR"
DATA="$INST/daten/"    # its data directory
OUT=""                 # what the last play printed (stdout and stderr)
RC=0                   # its exit code
SCRIPT=""              # the last script played
_plays=0

# A new installation as sorvanta-setup makes it, with a fresh HOME.
new_installation() {
  export HOME="$E2E_TMP/home"; mkdir -p "$HOME"
  "$SV_SETUP" "$INST" >/dev/null
}

# play < SCRIPT: starts the program in the installation and plays the script from stdin.
# Sets OUT and RC; never fails by itself (check RC with expect_rc).
play() {
  _plays=$((_plays + 1))
  SCRIPT="$E2E_TMP/play$_plays.txt"
  cat >"$SCRIPT"
  set +e
  # E2E_PLAY_TIMEOUT: the sanitizer build plays several times slower (tests/e2e/CMakeLists.txt).
  OUT="$(cd "$INST" && timeout -k 5 "${E2E_PLAY_TIMEOUT:-120}" "$OMBRAX" --play "$SCRIPT" 2>&1)"
  RC=$?
  set -e
}

# ---- Two workstations: two programs on one installation
# A script played by bg_play holds at each line `wait $SIG/NAME` until the test calls `go NAME`;
# `reach TAG NAME` waits until program TAG is held there, so the other program can act meanwhile.
#
#   bg_play A <<P ... eval ... (opens a dialog) ... wait $SIG/b_done ... key Esc ... P
#   reach A b_done; play <<P ... (program B meets A's lock) ... P; go b_done; bg_end A
SIG="$E2E_TMP/sig"; mkdir -p "$SIG"

# bg_play TAG < SCRIPT: starts a program in the installation in the background, playing the script
# with a beat file (docs/play.md).
bg_play() {
  local tag=$1
  cat >"$E2E_TMP/$tag.play"
  rm -f "$E2E_TMP/$tag.beat"
  (cd "$INST" && exec timeout -k 5 "${E2E_PLAY_TIMEOUT:-120}" "$OMBRAX" --play "$E2E_TMP/$tag.play" \
     --beat "$E2E_TMP/$tag.beat" >"$E2E_TMP/$tag.out" 2>&1) &
  _bg_pid[$tag]=$!
}

# reach TAG NAME: returns once program TAG waits at its line `wait $SIG/NAME`; fails when it ends
# first or does not get there within the play's time limit.
reach() {
  local tag=$1 name=$2 line beat limit=$((SECONDS + ${E2E_PLAY_TIMEOUT:-120}))
  line="$(grep -nE "^[[:space:]]*wait[[:space:]]+$SIG/$name[[:space:]]*\$" "$E2E_TMP/$tag.play" | head -1 | cut -d: -f1)"
  [ -n "$line" ] || fail "the script of $tag has no line: wait \$SIG/$name"
  while :; do
    beat="$(cat "$E2E_TMP/$tag.beat" 2>/dev/null || true)"
    set -- $beat
    [ "${2:-}" = "$line" ] && return 0
    if ! kill -0 "${_bg_pid[$tag]}" 2>/dev/null; then bg_end "$tag"; fail "$tag ended before line $line"; fi
    [ "$SECONDS" -lt "$limit" ] || { bg_end "$tag" || true; fail "$tag did not reach line $line"; }
    sleep 0.05
  done
}

# go NAME: lets every program held at `wait $SIG/NAME` go on.
go() { : >"$SIG/$1"; }

# bg_end TAG: waits until program TAG has ended; sets OUT, RC and SCRIPT as play does.
bg_end() {
  local tag=$1
  set +e
  wait "${_bg_pid[$tag]}"
  RC=$?
  set -e
  unset "_bg_pid[$tag]"
  OUT="$(cat "$E2E_TMP/$tag.out")"
  SCRIPT="$E2E_TMP/$tag.play"
}

# save_ops FILE: from the file operations counted in one play (SORVANTA_COUNT_WRITES=FILE), prints
# "START SAVE": the operations of the start-up (before the script's first command) and those made
# before the command in which the first save began. A kill at START+1 or later lands in the play.
save_ops() {
  awk '$2 == "play" && !s { s = $1 } $2 == "play" { p = $1 } $2 == "save" && s { print s, p; f = 1; exit }
    END { if (!f) exit 1 }' "$1" || { echo "FAIL: no save began in the play counted in $1" >&2; return 1; }
}

# seed_case NR NAME: a case (fixture), written as another program would.
seed_case() {
  OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), $1)" \
    "FieldPut(FieldPos('name'), '$2')" "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding case $1"
}

# Play lines: case 4711 (Mustermann) made in the case window and its sheet printed to a PDF file
# (in SORVANTA_PDF_DIR), then the program ended.
PRINT_CASE_SHEET='focus cStringN
type 4711
press Neu
focus name
type Mustermann
choose PDF
key Alt+D
key F10
answer OK
answer Yes
key F10'

# editor_pick N: play lines that load the Nth description of the editor's pick list ("Suchen");
# nothing for the first, which the editor opens on.
editor_pick() {
  ((${1} > 1)) || return 0
  echo "press Suchen"
  for ((i = 1; i < $1; i++)); do echo "key Down"; done
  echo "key Enter"
}

# Play lines that open the case window's screen description in the editor of form management
# and add a row to it ("Neu"), as a user gets there.
case_screen_new_row() {
  printf '%s\n' "press Formulare" "press Masken" "press Bearbeiten" "press Suchen" "key Down" "key Enter" "press Neu"
}

# Network operation ("N"), as a user sets it in the settings editor of form management.
network_operation() {
  play <<'P'
press Formulare
press Parameter
focus LOC_OR_NET
key Home
key Del
type N
close
key Esc
P
  expect_rc 0
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "mwstdat", , .T.)' 'FieldGet(FieldPos("loc_or_net"))' 2>&1)"
  [ "$(tail -1 <<<"$OUT")" = "N" ] || fail "the settings editor did not set network operation"
}

fail() {
  echo "FAIL: $*"
  echo "--- script ($SCRIPT):"; cat -n "$SCRIPT" 2>/dev/null || true
  echo "--- output (exit $RC):"; printf '%s\n' "$OUT"
  exit 1
}
expect_rc() { [ "$RC" -eq "$1" ] || fail "exit code $RC, expected $1"; }
# A whole line of the output.
expect_line() { grep -qxF -- "$1" <<<"$OUT" || fail "no line: $1"; }
expect_no_line() { ! grep -qxF -- "$1" <<<"$OUT" || fail "unexpected line: $1"; }
# A text anywhere in the output.
expect_text() { grep -qF -- "$1" <<<"$OUT" || fail "no text: $1"; }
expect_no_text() { ! grep -qF -- "$1" <<<"$OUT" || fail "unexpected text: $1"; }

# dump TABLE: the table of the data directory as rtcli prints it.
dump() { "$RTCLI" dump --data "$DATA" "$1"; }
# expect_in_table TABLE TEXT: the text occurs in the table's dump.
expect_in_table() {
  local d; d="$(dump "$1")" || fail "rtcli dump $1 failed"
  grep -qF -- "$2" <<<"$d" || { OUT="$d"; fail "table $1 holds no: $2"; }
}
pass() { echo "ok: $(basename "$0" .sh)"; }

# hold FILE MODE [AFTER]: another workstation's open of FILE (the byte every open locks: shared
# "sh", exclusive "ex") until the process in HELD is killed; with AFTER (a file pattern), only once
# such a file exists (the program opens its tables exclusively while it starts).
hold() {
  /usr/bin/python3 - "$1" "$2" "${3:-}" <<'PY' &
import fcntl, glob, os, sys, time
path, mode, after = sys.argv[1], sys.argv[2], sys.argv[3]
while after and not glob.glob(after):
    time.sleep(0.001)
fd = os.open(path, os.O_RDWR | os.O_CREAT)
kind = fcntl.LOCK_SH if mode == "sh" else fcntl.LOCK_EX
while True:
    try:
        fcntl.lockf(fd, kind | fcntl.LOCK_NB, 1, 999999999)
        break
    except OSError:
        time.sleep(0.001)
open(path + ".held", "w").close()
time.sleep(120)
PY
  HELD=$!
  [ -n "${3:-}" ] && return
  # A loaded machine can take seconds to start the other workstation.
  for _ in $(seq 600); do [ -e "$1.held" ] && break; sleep 0.1; done
  [ -e "$1.held" ] || fail "the other workstation did not get $1"
  rm -f "$1.held"
}
