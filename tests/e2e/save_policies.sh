# The policies' write-back from the case window, where it can fail: three policies typed, the
# first deleted with "Löschen", then F10 on a full disk says once, in a box of its own, that the
# policies were not stored, naming vv; the window stays with the deleted row still shown, and the
# next F10 writes it (vv, the case's sums). The
# program killed (kill -9) inside the next save, while it waits for the case record that another
# workstation holds: the next start has the policies and sums as written before, and the save
# then goes through.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
insurance_fixture
# Another workstation can hold a record only in network operation.
network_operation

# sums PAID BALANCE: the case's insurance sum and balance (invoice sum 5,000.00).
sums() {
  local got
  got="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' \
    'Str(FieldGet(FieldPos("vers_sumeu")), 10, 2) + "/" + Str(FieldGet(FieldPos("totaleu")), 10, 2)' 2>&1 | tail -1)"
  [ "$got" = "$(printf '%10.2f/%10.2f' "$1" "$2")" ] || { OUT="$got"; fail "$3: the case's sums are not $1 and $2"; }
}
# policies WHAT BB:KEY:PAID...: vv holds exactly these policies of order 123, each once.
policies() {
  local what=$1 vv p bb key paid; shift
  vv="$(dump vv | grep -E '^[0-9]+ *\| *123\|')" || true
  [ "$(grep -c . <<<"$vv")" -eq $# ] || { OUT="$(dump vv)"; fail "$what: vv does not hold exactly $# policies"; }
  for p in "$@"; do
    IFS=: read -r bb key paid <<<"$p"
    [ "$(grep -cE "\| *$bb *\| *$key .*\| *$paid\|" <<<"$vv")" -eq 1 ] || { OUT="$(dump vv)"; fail "$what: no policy $p"; }
  done
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$what: a journal was left"
}

# Three policies typed: each row's insurer by its key from the address book, then its paid amount.
play <<P
key Alt+G
press Policen
press Neu
type KRK
key Enter
focus &b_b_g
type 100
key Tab
press Neu
type HUK
key Enter
focus &b_b_g
type 200
key Tab
press Neu
type ALL
key Enter
focus &b_b_g
type 300
key Tab
key Esc
answer Yes
key F10
answer Yes
P
expect_rc 0
policies "typed" 1:KRK:100.00 2:HUK:200.00 3:ALL:300.00
sums 600 4400 "typed"

# The first deleted; F10 on a full disk: the error once, the window stays with the row shown as
# deleted and the sum without it; the next F10 writes.
SORVANTA_FULL_DISK_AT_WRITE=1 play <<P
key Alt+G
press Policen
answer Yes
press Löschen
answer OK
key F10
dump
key F10
dump
key F10
answer Yes
P
expect_rc 0
[ "$(grep -c '^@box ' <<<"$OUT")" -eq 3 ] || fail "not the deletion's question, one error and the exit question"
expect_text "@box A C H T U N G ! | Die Policen wurden nicht gespeichert: Die Tabelle vv.dbf kann nicht geschrieben werden. Der Datenträger ist voll. Das Eingegebene bleibt im Fenster. -> OK"
[ "$(grep -c '^@dialog Versicherungsanschreiben zu Auftrag    123' <<<"$OUT")" -eq 1 ] \
  || fail "the policies window did not stay after the error, or stayed after the second F10"
expect_line "name1=***gelöscht***"
expect_line "&v_m=      500,00"
policies "the second F10" 2:HUK:200.00 3:ALL:300.00
sums 500 4500 "the second F10"

# Killed inside the save of a second deletion: the policies are written and held back while the
# save waits for the case record, which another workstation holds.
bg_play K <<P
wait $SIG/held
key Alt+G
press Policen
answer Yes
press Löschen
key F10
answer Cancel
dump
wait $SIG/killed
P
reach K held
hold_record best.dbf 1
go held
kill_held K killed
kill "$HELD"
# The save gave back what it held and asked for the case record (Cancel); killed after that.
expect_line "@box Datensatz gesperrt | Datensatz 1 der Tabelle best.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. -> Cancel"
policies "after the kill" 2:HUK:200.00 3:ALL:300.00
sums 500 4500 "after the kill"
# The next start opens the policies as written and saves the deletion.
play <<P
key Alt+G
press Policen
dump
answer Yes
press Löschen
key F10
key F10
answer Yes
P
expect_rc 0
expect_line "name1=HUK-COBURG"
policies "saved after the kill" 3:ALL:300.00
sums 300 4700 "saved after the kill"
pass
