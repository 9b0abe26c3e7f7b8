# A number typed into an order-number entry that holds one replaces it: the click (focus) marks the
# old number, so "4711" typed over "9999" searches 4711 instead of "4719999".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Erster
focus cStringS
type 9999
press suche Nr.
focus cStringS
type 4711
press suche Nr.
dump
focus cStringN
type 4712
press Neu
dump
answer Yes
key F10
P
expect_rc 0
expect_no_text "Zu lang!"
expect_line "cStringS=4711"
expect_text "@notice Neue Auftrag-Nr.:   4712 angelegt."
pass
