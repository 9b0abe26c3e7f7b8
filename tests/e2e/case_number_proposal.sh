# "Nummer holen" (Alt+H) proposes the next free order number into "Neue Nr."; "Neu" creates it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 120001
press Neu
key Alt+H
dump
press Neu
dump
answer Yes
key F10
P
expect_rc 0
expect_line "@notice Neue Nummer akzeptieren?"
expect_line "cStringN=120002"
expect_line "@notice Neue Auftrag-Nr.: 120002 angelegt."
expect_in_table best "120002"
pass
