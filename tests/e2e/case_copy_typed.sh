# A case copied to a typed number: "Kopie nach" typed, "Kopieren" pressed; both cases stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
focus cStringK
type 5000
press Kopieren
dump
answer Yes
key F10
P
expect_rc 0
expect_line "@notice Auf neue Auftrag-Nr.:   5000 kopiert."
d="$(dump best)"
[ "$(grep -c "Mustermann" <<<"$d")" -eq 2 ] || { OUT="$d"; fail "best does not hold the case twice"; }
grep -q "5000" <<<"$d" || { OUT="$d"; fail "best holds no case 5000"; }
pass
