# The boxes answer to their buttons' letters as a German user types them: "Bestätigen mit J?" (the
# end of the program) to N and J, the delete question to N, the policies' "Änderungen speichern?"
# to A (Abbrechen). The keys go to the box itself, as the keyboard gives them.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
play <<'P'
focus cStringS
type 123
press suche Nr.
key F10
key n
press Löschen
key N
key Alt+G
press Policen
key Esc
key a
key F10
key F10
key J
P
expect_rc 0
expect_line "@box Programm sofort beenden. | Bestätigen mit J? -> key n: No"
expect_line "@box Gesamt-Auftrag Nr.    123 löschen? | Abbrechen mit <NEIN> -> key N: No"
expect_line "@box Programm VERSICHERUNG beenden. | Änderungen speichern? -> key a: Cancel"
expect_line "@box Programm sofort beenden. | Bestätigen mit J? -> key J: Yes"
expect_in_table best "Mustermann"
d="$(dump best)"
grep "Mustermann" <<<"$d" | grep -q '^[0-9]* \*|' && { OUT="$d"; fail "N deleted the case"; }
pass
