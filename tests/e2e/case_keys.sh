# Keys of the case window: Alt+U from the deceased's page runs "Termin nach Uhrzeit" and never
# overwrites the client; the accelerators keep working after a button ran; a click into the
# read-only age takes no typing and moves the typing nowhere else.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
key Alt+A
focus ansp_name
type Kundin
focus ansp_vname
type Erna
key Alt+V
focus name
key Alt+U
eval SetAppFocus():cargo
key Alt+V
eval SetAppFocus():cargo
key Alt+S
eval SetAppFocus():cargo
focus vorname
focus alter
type 55
key Tab
dump
answer Yes
key F10
P
expect_rc 0
expect_line "ansp_name=Kundin"
expect_line "ansp_vname=Erna"
expect_line "name=Mustermann"
expect_line "vorname="
expect_line "alter=  0"
expect_line "= cStringS"

pass
