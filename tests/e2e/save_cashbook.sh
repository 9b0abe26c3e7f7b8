# The cash book's write-back from the case window, where it can fail: the month's first booking
# deleted with Ctrl+Del, then F10 on a full disk gives the error once, naming kbbuch; the window
# stays with the row gone, and the next F10 writes it. The program killed (kill -9) with a row
# deleted and not written: the next start has the month as it was, the cash book opens without
# asking (its marker is left, but nobody holds it), and F10 there writes the deletion.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
cashbook_fixture

# Without "Einlage" the month holds the four expenses, each once.
written() {
  local rows; rows="$(dump kbbuch | grep -E '^[0-9]+ +\|')"
  [ "$(wc -l <<<"$rows")" -eq 4 ] && ! grep -q Einlage <<<"$rows" || { OUT="$rows"; fail "$1: not the four expenses"; }
  for t in Porto Blumen Kopien Miete; do [ "$(grep -c "|$t " <<<"$rows")" -eq 1 ] || { OUT="$rows"; fail "$1: $t not once"; }; done
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$1: a journal was left"
}

SORVANTA_FULL_DISK_AT_WRITE=1 play <<P
press Kasse
key Ctrl+Del
answer Abbrechen
key F10
dump
key F10
dump
P
expect_rc 0
[ "$(grep -c '^@box ' <<<"$OUT")" -eq 1 ] || fail "not one box"
expect_text "@box Fehler | Die Tabelle kbbuch.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
[ "$(grep -c '^@dialog K a s s e n b u c h$' <<<"$OUT")" -eq 1 ] || fail "the cash book did not stay after the error, or stayed after the second F10"
expect_line "nSumme0=        0,00"
written "the second F10"

# Killed while a row is deleted and not written: the next start has the month as written; the
# cash book's marker left by the killed program is held by nobody and is taken without a question,
# and F10 writes.
bg_play K <<P
press Kasse
key Ctrl+Del
wait $SIG/killed
P
kill_held K killed
[ -e "${DATA}kasstemp.dbf" ] || fail "the killed program left no marker"
play <<P
press Kasse
dump
key F10
P
expect_rc 0
expect_no_text "Kasse wird schon bearbeitet!"
expect_line "@dialog K a s s e n b u c h"
expect_line "nSumme1=      358,50"
written "after the kill"

# Killed after the write-back of the next deletion ("Porto") met a booking another workstation
# holds and was answered Abbrechen (the window kept): the month as written before; the deletion
# written again after the start.
network_operation
bg_play H <<P
wait $SIG/held
press Kasse
key Ctrl+Del
answer Cancel
key F10
dump
wait $SIG/killed
P
reach H held
hold_record kbbuch.dbf 2
go held
kill_held H killed
kill "$HELD"
expect_line "@box Datensatz gesperrt | Datensatz 2 der Tabelle kbbuch.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. -> Cancel"
expect_line "@dialog K a s s e n b u c h"
written "killed inside the write-back"
play <<P
press Kasse
key Ctrl+Del
key F10
P
expect_rc 0
expect_no_text "Kasse wird schon bearbeitet!"
rows="$(dump kbbuch | grep -E '^[0-9]+ +\|')"
[ "$(wc -l <<<"$rows")" -eq 3 ] || { OUT="$rows"; fail "the deletion written after the kill: not three bookings"; }
[ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "the deletion written after the kill: a journal was left"
pass
