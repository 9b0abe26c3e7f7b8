# The appointments' search date ("Datum:" under the form) typed without its year and started by
# Enter: the word comes once, before any search; the search list does not open, the typing stays
# in the entry for correction, and the corrected date then starts the search.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
key Alt+T
key Tab
type 2412
answer OK
key Enter
dump
type 24122026
key Enter
dump
key Esc
key Esc
key F10
answer Yes
P
first="$(awk '/^@dialog/{print; exit}' <<<"$OUT")"
[ "$first" = "@dialog Eingabe/Änderung von Terminen" ] || fail "the search ran over the refused date: $first"
expect_rc 0
[ "$(grep -c '^@box Datum | Das Datum 24.12. ist unvollständig: es fehlt das Jahr' <<<"$OUT")" = 1 ] ||
  fail "not one word for the date without its year: $(grep '^@box' <<<"$OUT")"
expect_line "?=24.12."
expect_line "@dialog Termine suchen"
pass
