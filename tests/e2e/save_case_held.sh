# Copying and deleting a case killed (kill -9) while it waits for an article that another
# workstation holds (the save gave back what it held and asked; Cancel): the next start has the cases, policies, lines and stock as before, and
# the copy or delete pressed again does it whole.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
case_parts_fixture
# Another workstation can hold a record only in network operation.
network_operation

no_journal() { [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$1: a journal was left"; }

# kill_in_save TAG: the play TAG (its lines `wait $SIG/TAG-held` and `wait $SIG/TAG-killed`)
# meets article 1 held inside its save, gives back, is answered Cancel and is killed after that.
kill_in_save() {
  reach "$1" "$1-held"
  hold_record art.dbf 1
  go "$1-held"
  kill_held "$1" "$1-killed"
  kill "$HELD"
  expect_line "@box Datensatz gesperrt | Datensatz 1 der Tabelle art.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. -> Cancel"
}

bg_play C <<P
wait $SIG/C-held
focus cStringK
type 5000
press Kopieren
answer Cancel
dump
wait $SIG/C-killed
P
kill_in_save C
case_parts "the copy killed" 4711 123
case_parts "the copy killed" 5000 000
case_stock "the copy killed" 9 1
play <<P
focus cStringK
type 5000
press Kopieren
dump
P
expect_rc 0
expect_line "@notice Auf neue Auftrag-Nr.:   5000 kopiert."
no_journal "the copy after the restart"
case_parts "the copy pressed again" 4711 123
case_parts "the copy pressed again" 5000 123
case_stock "the copy pressed again" 8 2

bg_play D <<P
wait $SIG/D-held
answer Yes
press Löschen
answer Cancel
dump
wait $SIG/D-killed
P
kill_in_save D
case_parts "the delete killed" 4711 123
case_stock "the delete killed" 8 2
play <<P
answer Yes
press Löschen
P
expect_rc 0
no_journal "the delete after the restart"
case_parts "the delete pressed again" 4711 000
case_parts "the delete pressed again" 5000 123
case_stock "the delete pressed again" 9 1
pass
