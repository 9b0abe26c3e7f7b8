# No booking without a date: an impossible date typed into a row is refused and the cell keeps it
# for correction; F10 with a row that has a text but no date names the row and keeps the window;
# a booking stored undated by an earlier version shows in the period, counts there, and is saved
# once dated.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
M=$(date +%m.%Y)
Y=$(date +%Y)
ISO=$(date +%Y%m)
play <<P
press Kasse
key Enter
type 31.02.$Y
answer OK
key Enter
type 03.$M
key Enter
key Enter
key Enter
key Enter
type Kaffee
key Enter
key Esc
key Enter
type 50
key Enter
key F10
P
expect_rc 0
expect_in_table kbbuch "${ISO}03|   0|      |   |Kaffee"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 1 ] || fail "kbbuch should hold one booking"

# A text without a date: F10 is refused with the row named, the date cell takes the date.
play <<P
press Kasse
key Down
key Enter
key Enter
key Enter
key Enter
key Enter
type Porto
key Enter
key Esc
key Enter
type 4.50
key Enter
key F10
dump
key Enter
type 04.$M
key Enter
key F10
P
expect_rc 0
expect_line "@label Zeile 2: bitte ein Datum eingeben."
expect_in_table kbbuch "${ISO}04|   0|      |   |Porto"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 2 ] || fail "kbbuch should hold two bookings"

# A booking an earlier version stored without a date: shown after the month's bookings and counted
# in its expense, not in the carry-over; dated, it is saved.
/usr/bin/python3 - "$DATA" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1] + "kbbuch.dbf", codepage="cp850")
t.open(dbf.READ_WRITE)
t.append({"tx": "Trinkgeld", "ausg": 12.5, "ausgeu": 12.5})
t.close()
PY
play <<P
press Kasse
eval oEdit:nSumme3
eval oEdit:nSumme1
key F10
dump
key Enter
type 05.$M
key Enter
key F10
P
expect_rc 0
expect_line "= 0"
expect_line "= 67"
expect_line "@label Zeile 3: bitte ein Datum eingeben."
expect_in_table kbbuch "${ISO}05|   0|      |   |Trinkgeld"
[ "$(dump kbbuch | grep -c '^[0-9]')" -eq 3 ] || fail "kbbuch should hold three bookings"
pass
