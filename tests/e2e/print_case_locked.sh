# Alt+D while another workstation holds the case's lock: waited for quietly, then asked; Abbrechen
# leaves the typed text unstored, so nothing is printed (the sheet would show the stored case, not
# the screen) and the notice says so; the entry keeps what was typed. Ending the program then asks
# before the typing is dropped.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# Network operation, as set up for more than one workstation (both settings tables say so).
for dir in "$INST/" "$DATA"; do
  "$RTCLI" eval --data "$dir" 'DbUseArea(.T.,,"mwstdat",,.F.)' 'FieldPut(FieldPos("loc_or_net"),"N")' 'DbCloseArea()' >/dev/null
done
# The case to print.
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.F.)' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"),1001)' \
  'FieldPut(FieldPos("name"),"Weißgerber")' 'DbCloseArea()' >/dev/null
# The other workstation takes the lock of the case (record 1 of best: the runtime's byte at
# 1,000,000,000 + n) once the program has started (its start may rewrite the table) and the play
# pauses at line 3, and holds it until the play is over.
python3 - "$DATA/best.dbf" "$E2E_TMP/beat" "$E2E_TMP/locked" 2>"$E2E_TMP/holder.err" <<'PY' &
import fcntl, os, sys, time
open(sys.argv[3] + ".ready", "w").close()
for _ in range(2400):
    try:
        if open(sys.argv[2]).read().split()[1] == "3":
            break
    except (OSError, IndexError):
        pass
    time.sleep(0.05)
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 1000000001)
open(sys.argv[3], "w").close()
time.sleep(300)
PY
HOLDER=$!
trap 'kill $HOLDER 2>/dev/null || true; rm -rf "$E2E_TMP"' EXIT
# The play starts once the other workstation watches it.
for _ in $(seq 600); do [ -e "$E2E_TMP/locked.ready" ] && break; sleep 0.1; done
SCRIPT="$E2E_TMP/locked.play"
cat >"$SCRIPT" <<'P'
focus geb_name
type Weißmann
eval Sleep(300)
answer Cancel
key Alt+D
dump
answer Yes
key F10
answer Cancel
answer Yes
P
set +e
OUT="$(cd "$INST" && timeout -k 5 "${E2E_PLAY_TIMEOUT:-120}" "$OMBRAX" --play "$SCRIPT" --beat "$E2E_TMP/beat" 2>&1)"
RC=$?
set -e
kill $HOLDER 2>/dev/null || true
[ -e "$E2E_TMP/locked" ] || { OUT+=$'\n'"$(cat "$E2E_TMP/holder.err")"; fail "the other workstation did not take the lock in time"; }
expect_rc 0
expect_line "@box Datensatz gesperrt | Datensatz 1 der Tabelle best.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: die Eingaben werden nicht gespeichert und bleiben im Fenster. -> Cancel"
expect_no_text "Datensatz ist zur Zeit gesperrt"
expect_no_text "@choose"
expect_no_text "@dialog Vorschau-Dialog"
expect_line "@notice Datensatz gesperrt: nicht gedruckt."
expect_line "geb_name=Weißmann"
# Ending the program with the typing still not stored is the user's choice, asked.
expect_text "@box Programm beenden | Die Eingaben sind nicht gespeichert"
pass
