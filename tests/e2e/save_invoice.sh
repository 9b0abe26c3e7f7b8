# The invoice save from the case window, where it can fail: the first line deleted with Ctrl+Del,
# then F10 on a full disk inside the save gives the error once, naming a table of the save; the
# window stays with the line gone, and the next F10 saves it (lines, stock, sums). The program killed (kill -9) with a
# line deleted and not saved, and killed inside the save of a deletion while it waits for an article
# another workstation holds: the next start opens the invoice as it was saved, and it saves.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
invoice_fixture

# Deleting "Sarg Eiche" (1500.00) leaves 80.50 + 12.00.
saved() {
  local lines; lines="$(dump auftr | grep -E '^[0-9]+ ' | grep -v '^[0-9]* \*')"
  [ "$(wc -l <<<"$lines")" -eq 2 ] && ! grep -q "Sarg Eiche" <<<"$lines" || { OUT="$lines"; fail "$1: the lines are not the two left"; }
  expect_in_table art "|100   |Sarg Eiche"
  grep -qE '^1 +\|100 .*\| +10\| +0\|' <<<"$(dump art)" || { OUT="$(dump art)"; fail "$1: the stock of article 100 is not back"; }
  grep -qE '\| +92\.50\|$' <<<"$(dump best)" || { OUT="$(dump best)"; fail "$1: the case's sums are not 92.50"; }
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "$1: a journal was left"
}

SORVANTA_FULL_DISK_AT_WRITE=2 play <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
answer Abbrechen
key F10
dump
key F10
answer Yes
key F10
P
expect_rc 0
[ "$(grep -c '^@box ' <<<"$OUT")" -eq 2 ] || fail "more boxes than the error and the exit question"
expect_text "@box Fehler | Die Tabelle art.dbf kann nicht geschrieben werden. Der Datenträger ist voll. -> Abbrechen"
expect_line "@dialog Rechnung"
expect_line "nSumme=       92,50"
saved "the second F10"

# Killed while a line is deleted and not saved: the next start has the saved invoice, unchanged.
bg_play K <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
key Ctrl+Del
wait $SIG/killed
P
kill_held K killed
play <<P
key Alt+R
press Rechnung erstellen
dump
answer No
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "nSumme=       92,50"
saved "after the kill"

# Killed inside the save of the next deletion ("Urne Kupfer"), while it waits for the stock of
# article 200, which another workstation holds: lines, stock and sums as saved before; the deletion
# saved again after the start.
network_operation
bg_play H <<P
wait $SIG/held
key Alt+R
press Rechnung erstellen
key Ctrl+Del
key F10
answer Cancel
dump
wait $SIG/killed
P
reach H held
hold_record art.dbf 2
go held
kill_held H killed
kill "$HELD"
expect_line "@box Datensatz gesperrt | Datensatz 2 der Tabelle art.dbf ist an einem anderen Arbeitsplatz gesperrt. Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben. -> Cancel"
saved "killed inside the save"
grep -qE '^2 +\|200 .*\| +9\| +1\|' <<<"$(dump art)" || { OUT="$(dump art)"; fail "killed inside the save: the stock of article 200 moved"; }
play <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
key F10
dump
key F10
answer Yes
P
expect_rc 0
lines="$(dump auftr | grep -E '^[0-9]+ ' | grep -v '^[0-9]* \*')"
[ "$(wc -l <<<"$lines")" -eq 1 ] && grep -q "Kerze" <<<"$lines" || { OUT="$lines"; fail "the deletion saved after the kill: not Kerze alone"; }
grep -qE '^2 +\|200 .*\| +10\| +0\|' <<<"$(dump art)" || { OUT="$(dump art)"; fail "the deletion saved after the kill: the stock of article 200 is not back"; }
grep -qE '\| +12\.00\|$' <<<"$(dump best)" || { OUT="$(dump best)"; fail "the deletion saved after the kill: the case's sums are not 12.00"; }
[ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "the deletion saved after the kill: a journal was left"
pass
