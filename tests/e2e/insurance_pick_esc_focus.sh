# A key with no address ("ZZZ") typed into "Kennzeichen" of a new policy row opens the pick list;
# after Esc there the keyboard is back in "Kennzeichen", where the search was started: the next
# character typed goes there, not into "Name 2".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
play <<'P'
key Alt+G
press Policen
press Neu
type ZZZ
key Enter
key Esc
type Q
dump
key Esc
answer No
P
expect_rc 0
expect_no_line "name2=Q"
grep -q "^verskz=Q" <<<"$OUT" || fail "the typed Q is not in Kennzeichen"
pass
