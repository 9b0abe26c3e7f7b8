# The address book from "Adressen wählen" (Alt+W, page "Versicherung"): it opens over the case
# window, Esc leaves it and takes nothing (a new installation's address book is empty).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
key Alt+G
focus gkz
type 12345
key Alt+W
dump
key Esc
dump
answer Yes
key F10
P
expect_rc 0
expect_text "@dialog Adress"
expect_line "gkz=12345"
expect_in_table best "12345"
pass
