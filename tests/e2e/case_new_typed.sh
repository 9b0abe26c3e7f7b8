# A new case under a typed number: "Neue Nr." typed, "Neu" pressed, data typed on the first page,
# F10 with Yes; after a restart the case is shown again and found by its typed number.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
focus vorname
type Max
dump
answer Yes
key F10
P
expect_rc 0
expect_line "@notice Neue Auftrag-Nr.:   4711 angelegt."
expect_line "auftrnr=  4711"
expect_line "name=Mustermann"
expect_in_table best "Mustermann"

play <<'P'
dump
focus cStringS
type 4711
press suche Nr.
dump
P
expect_rc 0
expect_line "auftrnr=  4711"
expect_line "name=Mustermann"
expect_line "vorname=Max"
expect_line "@notice Auftrag gefunden."
pass
