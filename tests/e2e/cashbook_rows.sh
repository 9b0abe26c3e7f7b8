# The cash book from the case window: "Kasse" opens it, rows are typed with Enter through their
# cells (a text no standard text holds opens the pick list, whose Esc keeps the text), Enter in
# the last cell of the last row appends, Ctrl+Ins inserts, F10 saves; reopened, Esc with No
# discards and the close button saves; "Kasse 2" books into ogbuch.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
play <<P
press Kasse
dump
eval oEdit:cTwm
eval oEdit:MonAnf(CToD("31.01.2004"))
eval Len(oEdit:aKassFelder)
key Enter
type 03.$M
key Enter
type 7
key Enter
key Enter
key Enter
type Miete
key Enter
key Esc
type 100
key Enter
type 30
key Enter
type 04.$M
key Enter
key Enter
key Enter
key Enter
type Porto
key Enter
key Esc
key Enter
type 5
key Esc
eval oEdit:nSumme0
eval oEdit:nSumme1
key Ctrl+PgDn
key End
key Enter
key Enter
eval LastRec()
eval RecNo()
key Esc
key Ctrl+Ins
eval LastRec()
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog K a s s e n b u c h"
expect_line "cTwm=M"
expect_line "= M"
expect_line "= 01.01.2004"
expect_line "= 9"
expect_line "= 100"
expect_line "= 30"
expect_line "= 11"
expect_line "= 13"
expect_in_table kbbuch "|Miete                                   |     0.00|   100.00|     0.00|    30.00|"
expect_in_table kbbuch "|Porto                                   |     0.00|     0.00|     0.00|     0.00|"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 2 ] || fail "kbbuch should hold two bookings"

# Reopened: the period shows the saved rows; a new row is dropped with Esc and No.
play <<P
press Kasse
eval oEdit:nSumme2
key Ctrl+PgDn
key Enter
type 05.$M
key Enter
key Esc
answer No
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "= 70"
expect_text "@box Programm KASSE beenden. | Änderungen speichern? -> No"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 2 ] || fail "Esc with No must not save"

# The close button saves without asking.
play <<P
press Kasse
key Ctrl+PgDn
key Enter
type 06.$M
key Enter
close
answer Yes
key F10
P
expect_rc 0
expect_no_text "Änderungen speichern?"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 3 ] || fail "the close button must save"

# The second book.
play <<P
press Kasse 2
dump
key Enter
type 07.$M
key Enter
key Enter
key Enter
key Enter
type Zweitbuch
key Enter
key Esc
key F10
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog K a s s e n b u c h"
expect_in_table ogbuch "Zweitbuch"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 3 ] || fail "Kasse 2 must not book into kbbuch"
grep -q "Kassenbuch - Bedienungshinweise" "$DATA/f1_ka.dbf" || fail "f1_ka.dbf holds no notes"
pass
