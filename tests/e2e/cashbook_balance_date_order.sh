# "Saldo prüfen" judges the cash in date order and after the last booking day. Carry-over 1,000.00.
# A row typed below the loaded ones with an earlier date (10th: -2,000.00, loaded 1st: -50.00 and
# 20th: -25.00) leaves the cash below zero when the 20th begins: named so, as after a reload. A
# month whose last booking day (28th: -2,000.00) takes the cash below zero names that day.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
M=$(date +%m.%Y)
PM=$(date -d "$(date +%Y-%m-01) -1 day" +%m.%Y)
# row DATE TEXT EXPENSE: one booking typed through its cells, from its open date cell.
row() { printf 'type %s\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntype %s\nkey Enter\nkey Esc\nkey Enter\ntype %s\nkey Enter\n' "$@"; }
# The carry-over typed into last month, then this month's rows, saved.
month() {
  printf '%s\n' "press Kasse" "press < zurück" "key Enter"
  printf 'type 10.%s\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntype Einlage\nkey Enter\nkey Esc\ntype 1000\nkey Enter\nkey Enter\n' "$PM"
  printf '%s\n' "press > vor" "key Enter"
  local r
  for r in "$@"; do row $r; done
  printf '%s\n' "key F10"
}
# The messages of "Saldo prüfen", each answered with Enter.
CHECK="press Saldo prüfen
dump
key Enter
dump
key Enter
dump
key F10"
messages() { grep -c '^@dialog A C H T U N G !$' <<<"$OUT" || true; }

new_installation
play <<P
$(month "01.$M Kranz 50" "20.$M Porto 25")
press Kasse
key Ctrl+PgDn
key Home
key Enter
$(row 10.$M Miete 2000)
eval oEdit:nSumme
$CHECK
P
expect_rc 0
expect_line "= -1075"
[ "$(messages)" -eq 1 ] || fail "not one day named for the row typed below"
expect_text "20.$M Saldo = -1050.00!"

rm -rf "$INST" "$HOME"
new_installation
play <<P
$(month "01.$M Kranz 50" "28.$M Miete 2000")
press Kasse
eval oEdit:nSumme
$CHECK
P
expect_rc 0
expect_line "= -1050"
[ "$(messages)" -eq 1 ] || fail "not one day named for the last booking day"
expect_text "28.$M Saldo = -1050.00!"
pass
