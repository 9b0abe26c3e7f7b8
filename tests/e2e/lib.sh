# Sourced by every end-to-end script. The programs come from ctest's environment (OMBRAX, SV_SETUP,
# RTCLI, SVCLI); run by hand, they default to the build directory next to the sources.
set -euo pipefail
_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_build="${SORVANTA_BUILD:-$_here/../../build}"
: "${OMBRAX:=$_build/src/app/ombrax}" "${SV_SETUP:=$_build/tools/sorvanta-setup/sorvanta-setup}"
: "${RTCLI:=$_build/tools/rtcli/rtcli}" "${SVCLI:=$_build/tools/svcli/svcli}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/sv_e2e.XXXXXX")"
trap 'rm -rf "$E2E_TMP"' EXIT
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
