# After a program text has set a data set number in cV, the window's close switches the data set and
# builds the case window again from what is stored. When another workstation holds the case, the
# typing cannot be stored: "Abbrechen" keeps the window with the typing, as the box says, and the
# close made again once the case is free stores it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
network_operation
seed_case 4711 Mustermann
play <<P
$(case_screen_new_row)
focus FIELD_TYPE
type P
focus FIELD_POS
type 16
focus FIELD_NAME
type Setzen
focus SPAT
type 358
focus ZEIT
type 2
focus BRT
type 100
focus HOT
type 22
focus TEXT
type cV := "1"
key F10
P
expect_rc 0

bg_play A <<P
focus cStringS
type 4711
press suche Nr.
press Setzen
focus vorname
type Hans
wait $SIG/held
answer Cancel
close
dump
wait $SIG/free
close
dump
P
reach A held
hold_record best.dbf 1
go held
reach A free
kill "$HELD"; wait "$HELD" 2>/dev/null || true
go free
bg_end A
expect_text "bleiben im Fenster. -> Cancel"
[ "$(grep -cxF "vorname=Hans" <<<"$OUT")" -eq 2 ] || fail "the typing did not stay in the window"
expect_rc 0
expect_in_table best "Hans"
pass
