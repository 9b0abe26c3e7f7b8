# A carry-over above 99,999.99 (an income of last month) does not lock the user in: the month's
# row is saved by F10 like by a period button.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
ISO=$(date +%Y%m)
LAST=$(date -d "$(date +%Y-%m-01) -1 day" +%Y%m%d)
# Last month's booking, as the cash book stored it then.
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"kbbuch",,.F.)' 'DbAppend()' "FieldPut(FieldPos(\"datum\"),SToD(\"$LAST\"))" \
  'FieldPut(FieldPos("tx"),"Verkauf Grabstelle")' 'FieldPut(FieldPos("einn"),120000)' \
  'FieldPut(FieldPos("einneu"),120000)' 'DbCloseArea()' >/dev/null
play <<P
press Kasse
eval oEdit:nSumme3
key Enter
type 03.$M
key Enter
key Enter
key Enter
key Enter
type Porto Dezember
key Enter
key Esc
key Enter
type 4.50
key Enter
key F10
P
expect_rc 0
expect_line "= 120000"
expect_no_text "99.999"
expect_in_table kbbuch "${ISO}03|   0|      |   |Porto Dezember"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 2 ] || fail "kbbuch should hold two bookings"
pass
