# A new article stored with F10 while another workstation builds an index of the articles over its
# shared open, a build that lasts some seconds (a large table, a slow share): the store waits for the
# build and then stores, with no box; before, it gave up after a second's wait and the article was
# not stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation
bg_play A <<P
key Alt+R
press Artikel/Leistungen
press Neu
type 100
key Tab
type Kranz
key Tab
wait $SIG/store
key F10
P
reach A store
# The other workstation's build: its open of art.dbf, the append byte and the build byte beside it,
# held for three seconds from the F10 on.
rm -f "${DATA}art.dbf.held"
/usr/bin/python3 - "${DATA}art.dbf" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 999999999)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 1000000000)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 999999998)
open(sys.argv[1] + ".held", "w").close()
time.sleep(3)
PY
HELD=$!
_bg_pid[held]=$HELD
for _ in $(seq 600); do [ -e "${DATA}art.dbf.held" ] && break; sleep 0.1; done
[ -e "${DATA}art.dbf.held" ] || fail "the other workstation did not get art.dbf"
go store
bg_end A
wait "$HELD" 2>/dev/null || true
unset '_bg_pid[held]'
[ -n "${E2E_SHOW:-}" ] && grep -E "^@box|^play" <<<"$OUT"
expect_rc 0
expect_no_text "@box"
rows="$(dump art | grep -E '^[0-9]+ +\|' || true)"
[ "$(wc -l <<<"$rows")" -eq 1 ] && grep -qE '\|100 +\|Kranz ' <<<"$rows" || { OUT="$rows"; fail "article 100 (Kranz) was not stored once"; }
pass
