# Deleting the case shown: "Löschen" asks; No keeps it, Yes removes it from the table.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
focus cStringN
key Home
key Shift+End
type 4712
press Neu
focus name
type Beispiel
answer No
press Löschen
dump
answer Yes
press Löschen
dump
answer Yes
key F10
P
expect_rc 0

expect_text "Gesamt-Auftrag Nr.   4712 löschen? | Abbrechen mit <NEIN> -> No"
expect_text "Gesamt-Auftrag Nr.   4712 löschen? | Abbrechen mit <NEIN> -> Yes"
d="$(dump best)"
grep -q "Mustermann" <<<"$d" || { OUT="$d"; fail "the other case is gone"; }
grep "Beispiel" <<<"$d" | grep -q '^[0-9]* \*|' || { OUT="$d"; fail "the deleted case is not marked deleted in best"; }
pass
