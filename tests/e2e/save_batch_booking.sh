# "Kasse je Zeile" in the batch of cash advances, where it can fail: on a full disk the error once,
# naming the cash book; nothing is booked or marked, the batch window stays, and the next press
# books each cash advance once. The program killed (kill -9) inside the booking, while it waits for
# a line that another workstation holds: the next start has nothing booked, and pressing again
# books each cash advance exactly once and marks its line; a further press books nothing.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
batch_fixture

# booked WHAT N: kbbuch holds N bookings; with N = 3 the three cash advances once each and their
# lines marked, with 0 no line marked.
booked() {
  local book lines t
  book="$(dump kbbuch)"; lines="$(dump auftr)"
  [ "$(grep -cE '^[0-9]+ +\|' <<<"$book")" -eq "$2" ] || { OUT="$book"; fail "$1: not $2 bookings"; }
  for t in 10.00 20.00 5.00; do
    [ "$2" -eq 0 ] || [ "$(grep -cE "\|  4711\|10 \|Barvorlage Krämer .*\| +${t//./\\.}\|$" <<<"$book")" -eq 1 ] \
      || { OUT="$book"; fail "$1: $t not booked once"; }
  done
  for t in "Porto" "Gebühr Standesamt" "Kopien"; do
    if [ "$2" -eq 0 ]; then grep -qE -- "$t .*\|ka\| *\| \|" <<<"$lines"; else grep -qE -- "$t .*\|ka\| *\|x\|" <<<"$lines"; fi \
      || { OUT="$lines"; fail "$1: the line $t is not marked as $2 bookings say"; }
  done
  grep -qE "Grabgebühr .*\|ga\| *\| \|" <<<"$lines" || { OUT="$lines"; fail "$1: the grouped charge was marked"; }
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$1: a journal was left"
}

# Pressed twice in the batch window, then the batch and the program left.
TWICE="press Kasse je Zeile
dump
press Kasse je Zeile
dump
answer OK
key Esc
answer Yes
key F10"

SORVANTA_FULL_DISK_AT_WRITE=2 play <<P
key Alt+R
press Stapel Barvorlagen
answer Abbrechen
$TWICE
P
expect_rc 0
[ "$(grep -c '^@box ' <<<"$OUT")" -eq 3 ] || fail "not one error, the batch's and the case window's question"
expect_text "@box Fehler | Die Tabelle kbbuch.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
[ "$(grep -c '^@dialog Stapelverarbeitung$' <<<"$OUT")" -eq 2 ] || fail "the batch window did not stay after the error"
expect_line "nSummeK=       35,00"
expect_line "nSummeK=        0,00"
booked "the second press" 3

# Killed inside the booking: the bookings of the first lines are held back while it waits for the
# second line, which another workstation holds.
rm -rf "$INST"
new_installation
batch_fixture
# Another workstation can hold a line only in network operation.
network_operation
bg_play K <<P
key Alt+R
press Stapel Barvorlagen
wait $SIG/held
press Kasse je Zeile
answer Cancel
dump
wait $SIG/killed
P
reach K held
hold_record auftr.dbf 2
go held
kill_held K killed
kill "$HELD"
# The booking gave back what it held and asked for the second line (Cancel); killed after that.
expect_line "@box Datensatz gesperrt | Datensatz 2 der Tabelle auftr.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. -> Cancel"
booked "after the kill" 0
play <<P
key Alt+R
press Stapel Barvorlagen
dump
$TWICE
P
expect_rc 0
expect_line "nSummeK=       35,00"
[ "$(grep -c '^nSummeK=        0,00$' <<<"$OUT")" -eq 2 ] || fail "the booked rows count again"
booked "pressed again after the kill" 3
pass
