# "Export" (Alt+O) writes the case shown into the export table.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
key Alt+O
answer Yes
key F10
P
expect_rc 0
expect_in_table fexport "Mustermann"
pass
