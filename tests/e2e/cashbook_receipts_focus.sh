# After "Belegnummern" pressed from the field "nBelnr", the keys go to the rows again, as the
# button's program text says: the focus is in the list, and Down moves to the next row.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
ISO=$(date +%Y%m)
play <<P
press Kasse
key Enter
type 03.$M
key Enter
key Enter
key Enter
key Enter
type Porto
key Enter
key Esc
key Enter
type 5
key Enter
type 04.$M
key Enter
key Enter
key Enter
key Enter
type Blumen
key Enter
key Esc
key Enter
type 7
key Enter
key Esc
key Ctrl+PgUp
focus nBelnr
key Home
type 1
answer Yes
press Belegnummern
eval SetAppFocus():className()
key Down
eval RecNo()
key F10
P
expect_rc 0
expect_line "@box Belegnummern ändern | Sollen die Belegnummern neu durchnummeriert werden? -> Yes"
expect_line "= MBrowse"
expect_line "= 2"
expect_in_table kbbuch "${ISO}03|   1|"
expect_in_table kbbuch "${ISO}04|   2|"
pass
