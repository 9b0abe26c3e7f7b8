# A series editor killed while it is open leaves its copy of the series in the program's scratch
# directory; the next start removes that directory, and leaves the one of a program still running.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# The first program opens the series editor and is killed while it waits.
SCRIPT="$E2E_TMP/killed.txt"
BEAT="$E2E_TMP/beat"
cat >"$SCRIPT" <<'P'
key Alt+R
press Artikel-Serien
eval Sleep(3000)
P
(cd "$INST" && exec "$OMBRAX" --play "$SCRIPT" --beat "$BEAT" >"$E2E_TMP/killed.out" 2>&1) &
pid=$!
for _ in $(seq 600); do
  [ -e "$BEAT" ] && [ "$(awk '{print $2}' "$BEAT")" = 3 ] && ls "$TMPDIR"/sorvanta-*/se8X*.ntx >/dev/null 2>&1 && break
  sleep 0.1
done
ls "$TMPDIR"/sorvanta-*/se8*.dbf >/dev/null 2>&1 || { kill -9 $pid; fail "the series copy was not made"; }
kill -9 $pid
wait $pid 2>/dev/null || true
left="$(find "$TMPDIR" -maxdepth 1 -type d -name "sorvanta-*")"
[ -e "$left.owner" ] || fail "no owner file beside $left"

# Another program that still runs keeps its directory.
alive="$TMPDIR/sorvanta-alive"
mkdir "$alive" && touch "$alive/se81.dbf"
python3 - "$alive.owner" <<'PY' &
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)
fcntl.fcntl(fd, 37, struct.pack("hhqqixxxx", fcntl.F_WRLCK, 0, 0, 0, 0))  # F_OFD_SETLK
open(sys.argv[1] + ".held", "w").close()
time.sleep(120)
PY
HELD=$!
for _ in $(seq 600); do [ -e "$alive.owner.held" ] && break; sleep 0.1; done
rm -f "$alive.owner.held"

play <<'P'
answer Yes
key F10
P
kill $HELD
expect_rc 0
[ -e "$left" ] && fail "the killed program's scratch directory is still there: $(ls -A "$left")"
[ -e "$left.owner" ] && fail "the killed program's owner file is still there"
[ -e "$alive/se81.dbf" ] || fail "the running program's scratch directory was removed"
pass
