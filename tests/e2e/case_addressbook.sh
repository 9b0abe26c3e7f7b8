# The address book from the case window: an address typed in through "Adressbuch" (Alt+G) is
# offered by "Adressen wählen" (Alt+W); Esc there takes nothing, Enter takes the highlighted
# address's key into the case's "GKZ".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
key Alt+G
press Adressbuch
press Neu
focus verskz
type HUK
focus name1
type HUK-COBURG
focus plz_ort
type 96444 Coburg
key Esc
focus gkz
type 12345
key Alt+W
dump
key Esc
dump
key Alt+W
key Enter
dump
answer Yes
key F10
P
expect_rc 0
expect_text "@dialog Adress"
expect_line "gkz=12345"
expect_line "gkz=HUK"
expect_in_table vers "HUK-COBURG"
expect_in_table best "HUK"
pass
