# "Saldo prüfen" counts from the carry-over: a month that opens with an expense is not below zero
# while last month's cash covers it; a day that really leaves the cash below zero is still named,
# with the cash as it is (carry-over 1,000.00, then -50.00 +10.00 -2,000.00: -1,040.00 when the 4th
# begins).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
PM=$(date -d "$(date +%Y-%m-01) -1 day" +%m.%Y)
# row DATE TEXT INCOME EXPENSE: one booking typed through its cells, from its open date cell.
row() {
  printf 'type %s\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntype %s\nkey Enter\nkey Esc\n' "$1" "$2"
  if [ -n "$3" ]; then printf 'type %s\nkey Enter\nkey Enter\n' "$3"; else printf 'key Enter\ntype %s\nkey Enter\n' "$4"; fi
}
play <<P
press Kasse
press < zurück
key Enter
$(row 10.$PM Einlage 1000 "")
press > vor
key Enter
$(row 01.$M Kranz "" 50)
$(row 02.$M Kerzenverkauf 10 "")
$(row 03.$M Grabstein "" 2000)
$(row 04.$M Zinsen 5 "")
key F10
press Kasse
eval oEdit:nSumme3
eval oEdit:nSumme
press Saldo prüfen
dump
key Enter
dump
key F10
P
expect_rc 0
expect_line "= 1000"
expect_line "= -1035"
[ "$(grep -c '^@dialog A C H T U N G !$' <<<"$OUT")" -eq 1 ] || fail "not one day below zero"
expect_text "04.$M Saldo = -1040.00!"
expect_no_text "Saldo =    -50.00"
pass
