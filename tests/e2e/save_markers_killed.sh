# The in-use markers of the invoice and the policies window after a kill: workstations A and A2
# are killed (kill -9) with the invoice and the policies of order 4711 open, while workstation B
# keeps running. B opens both from the case window without "... wird schon bearbeitet!" and shows
# what was saved; while B has them open a third program still hears the question, and Esc there
# opens nothing. B is killed in turn with the policies open: the next start opens both at once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
case_parts_fixture
network_operation

# third SAID WINDOW KEYS: a third program tries the window (KEYS) while B has it open: the
# question, and Esc there opens no window titled WINDOW.
third() {
  play <<P
$3
dump
key Esc
dump
P
  expect_rc 0
  expect_line "@label $1 wird schon bearbeitet!"
  [ "$(grep -c '^@dialog A C H T U N G !$' <<<"$OUT")" -eq 1 ] || fail "the question for the $1 not asked once"
  ! grep -q "^@dialog $2" <<<"$OUT" || fail "the third program opened the $1 while B had it open"
}

bg_play B <<P
wait $SIG/killed
key Alt+R
press Rechnung erstellen
dump
wait $SIG/invoice_tried
answer No
key Esc
key Alt+G
press Policen
dump
wait $SIG/policies_tried
wait $SIG/never
P
reach B killed
bg_play A <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
wait $SIG/a
P
bg_play A2 <<P
key Alt+G
press Policen
wait $SIG/a2
P
kill_held A a
kill_held A2 a2
[ -e "${DATA}r_004711.dbf" ] && [ -e "${DATA}v_4711.dbf" ] || fail "the killed programs left no markers"

go killed
reach B invoice_tried
OUT="$(cat "$E2E_TMP/B.out")"
expect_no_text "wird schon bearbeitet"
expect_line "@dialog Rechnung"
expect_line "nSumme=    1.592,50"
third Rechnung Rechnung $'key Alt+R\npress Rechnung erstellen'
go invoice_tried

reach B policies_tried
OUT="$(cat "$E2E_TMP/B.out")"
expect_no_text "wird schon bearbeitet"
expect_text "@dialog Versicherungsanschreiben zu Auftrag   4711"
expect_line "name1=AOK Krankenkasse"
expect_line "&b_b_g=      100,00"
third Versicherung Versicherungsanschreiben $'key Alt+G\npress Policen'
go policies_tried

kill_held B never
[ -e "${DATA}v_4711.dbf" ] || fail "the killed B left no marker"
play <<P
key Alt+G
press Policen
dump
key Esc
answer No
key Alt+R
press Rechnung erstellen
dump
key Esc
answer No
P
expect_rc 0
expect_no_text "wird schon bearbeitet"
expect_line "name1=AOK Krankenkasse"
expect_line "nSumme=    1.592,50"
pass
