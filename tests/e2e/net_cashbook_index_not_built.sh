# "Kasse" in network operation while the book's index xkbbuch.ntx is gone and another workstation
# has the book open and locked whole: the index can be neither opened nor made. The program says so
# once, in German, naming the index and why; the cash book opens with the month's bookings (read by
# a copy of the index of its own) and takes no writes, told in the read-only word; the program goes
# on. Once the other workstation lets go, "Kasse" builds the index anew and the book takes writes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
cashbook_fixture
network_operation
book="$(sha256sum <"${DATA}kbbuch.dbf")"

bg_play A <<P
wait $SIG/held
maybe OK Indexdatei nicht aufgebaut
press Kasse
dump
answer OK
key Ctrl+Ins
answer No
key Esc
wait $SIG/released
press Kasse
dump
answer No
key Esc
key F10
answer Yes
P
reach A held
rm -f "${DATA}xkbbuch.ntx"
# The other workstation: its open of the book (the share byte) and its lock of the whole book.
rm -f "${DATA}kbbuch.dbf.held"
/usr/bin/python3 - "${DATA}kbbuch.dbf" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 999999999)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1000000001, 1000000000)
open(sys.argv[1] + ".held", "w").close()
time.sleep(300)
PY
HELD=$!
_bg_pid[held]=$HELD
for _ in $(seq 600); do [ -e "${DATA}kbbuch.dbf.held" ] && break; sleep 0.1; done
[ -e "${DATA}kbbuch.dbf.held" ] || fail "the other workstation did not get kbbuch.dbf"
go held
reach A released
[ "$(sha256sum <"${DATA}kbbuch.dbf")" = "$book" ] || fail "kbbuch.dbf was written while its index could not be made"
kill "$HELD"
wait "$HELD" 2>/dev/null || true
unset '_bg_pid[held]'
go released
bg_end A
[ -n "${E2E_SHOW:-}" ] && grep -E "^@box|^@dialog|^nSumme" <<<"$OUT"
expect_rc 0
expect_no_text "@box Fehler"
expect_text "@box Indexdatei nicht aufgebaut | Die Indexdatei xkbbuch.ntx kann nicht aufgebaut werden. Die Tabelle kbbuch.dbf ist von einem anderen Arbeitsplatz gesperrt."
expect_text "Bis die Tabelle kbbuch.dbf wieder geöffnet wird, sucht dieses Programm mit einer eigenen Kopie des Index, und die Tabelle kbbuch.dbf kann hier nur gelesen werden"
[ "$(grep -c '^@box Indexdatei' <<<"$OUT")" = 1 ] || fail "the index told more than once"
expect_text "@box Nur lesen | Die Indexdatei xkbbuch.ntx konnte beim Öffnen nicht aufgebaut werden; bis die Tabelle kbbuch.dbf wieder geöffnet wird, kann sie hier nur gelesen werden."
# Both opens show the month's bookings.
[ "$(grep -c '^@dialog K a s s e n b u c h$' <<<"$OUT")" = 2 ] || fail "the cash book did not open twice"
[ "$(grep -cxF "nSumme1=      358,50" <<<"$OUT")" = 2 ] || fail "the month's bookings were not shown at each open"
"$RTCLI" ntx --data "$DATA" --check --table kbbuch xkbbuch.ntx >/dev/null || fail "xkbbuch.ntx was not built anew once free"
pass
