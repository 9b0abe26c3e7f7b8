# The appointment's text typed on after End: "Besprechung Meier", End, " morgen" keeps every letter
# in both typing modes (End goes past the text, not onto its last letter).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
press Termine
press Neu
type 15032024
key Tab
type Besprechung Meier
key End
type  morgen
dump
key Ins
key Home
key End
type !
dump
key Tab
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "tx=Besprechung Meier morgen"
expect_line "tx=Besprechung Meier morgen!"
expect_in_table term "Besprechung Meier morgen!"
pass
