# The notice is readable German where nothing was made: "-5" typed into "Neue Nr." and "Kopieren"
# with no case shown ask for an order number instead of showing "*******".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringK
type 5000
press Kopieren
dump
focus cStringN
type -5
press Neu
dump
P
expect_rc 0
expect_no_text "@notice *******"
[ "$(grep -cxF "@notice Auftrag-Nr. eingeben:" <<<"$OUT")" -eq 2 ] || fail "not both notices ask for a number"
pass
