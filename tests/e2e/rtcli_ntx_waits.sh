# rtcli ntx --check on an index whose update another program holds: it says at once that it waits,
# and answers when the other program lets go (before, it stayed silent for seconds, then failed).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
INDEX="${DATA}xaufauf.ntx"
[ -f "$INDEX" ] || fail "no $INDEX"
# The other program: holds the index's update byte until the file $SIG/free exists.
/usr/bin/python3 - "$INDEX" "$SIG/free" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX, 1, 1000000000)
open(sys.argv[1] + ".held", "w").close()
while not os.path.exists(sys.argv[2]):
    time.sleep(0.01)
PY
HOLDER=$!
for _ in $(seq 600); do [ -e "$INDEX.held" ] && break; sleep 0.05; done
[ -e "$INDEX.held" ] || fail "the other program did not get the index"
rm -f "$INDEX.held"
"$RTCLI" ntx --data "$DATA" --check --table auftr xaufauf.ntx >"$E2E_TMP/ntx.out" 2>&1 &
CHECK=$!
# Wait for its word while the index is held (the check cannot end meanwhile but by failing).
said=0
while kill -0 "$CHECK" 2>/dev/null; do
  grep -q "^Waiting: another program is writing .*xaufauf.ntx$" "$E2E_TMP/ntx.out" && { said=1; break; }
  sleep 0.01
done
go free
wait "$HOLDER" || true
set +e; wait "$CHECK"; RC=$?; set -e
OUT="$(cat "$E2E_TMP/ntx.out")"
SCRIPT="rtcli ntx --check while the index is held"
[ "$said" -eq 1 ] || fail "rtcli did not say that it waits"
expect_rc 0
expect_line "Check: ok"
pass
