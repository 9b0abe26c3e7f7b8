# After "Löschen" the deleted case stays on screen, but its entries take no typing and the notice
# says it is deleted: nothing typed goes into a record that the next start packs away.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Erster
focus cStringN
key Home
key Shift+End
type 4712
press Neu
focus name
type Zweiter
answer Yes
press Löschen
focus vorname
type Nachher
key Tab
dump
answer Yes
key F10
P
expect_rc 0
expect_line "@notice Auftrag   4712 gelöscht."
expect_line "vorname="
d="$(dump best)"
! grep -q "Nachher" <<<"$d" || { OUT="$d"; fail "typing after the deletion was stored in the deleted record"; }
grep -q "Erster" <<<"$d" || { OUT="$d"; fail "the other case is gone"; }
pass
