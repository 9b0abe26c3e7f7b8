# "Vor" on the last appointment stays on it: the entries keep showing the row and take typing,
# instead of going blank past the end where nothing typed is taken.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
press Termine
press Neu
type 15032024
key Tab
type Besprechung Meier
press Vor
dump
focus tx2
type morgen
press Anfang
dump
key Esc
answer Yes
key F10
P
expect_rc 0
n="$(grep -c '^datum=15.03.2024$' <<<"$OUT")"
[ "$n" -eq 2 ] || fail "the row is not shown after \"Vor\" on the last row (datum=15.03.2024 $n times)"
expect_line "tx2=morgen"
expect_in_table term "morgen"
pass
