# A digit typed past an amount's whole places is refused (with a box), never put into the
# decimals, and no shorter number is stored: "1234567" in a cash-book expense ("@E 999,999.99")
# and "2345678,9" leave the expense it had (none), and "123456" in an invoice line's amount (five
# whole places) leaves its 1500.00. A minus that would make an amount wider than its field
# ("-123499" in the expense's nine places) is refused the same way, never handed to the table as an
# error.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/invoice.lib"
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
type Kaffee
key Enter
key Esc
key Enter
answer OK
type 1234567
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
answer OK
type 2345678,9
key Enter
type 05.$M
key Enter
key Enter
key Enter
key Enter
type Miete
key Enter
key Esc
key Enter
type 123499
key Home
type -
type ,
type -
key Home
type 1
key Enter
key F10
P
expect_rc 0
booked() {  # booked TEXT AMOUNT: a booking of this month with that text and expense
  grep -qE "^[0-9]+ +\|${ISO}[0-9]{2}\|.*\|$1 .*\| *$2\|$" <<<"$(dump kbbuch)" || { OUT="$(dump kbbuch)"; fail "kbbuch has no $1 with $2"; }
}
booked Kaffee 0.00
booked Porto 0.00
booked Miete -23499.00

seed 4711 "Krämer" "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), DbCommit(), DbUnlock())"
two_lines_saved
play <<P
key Alt+R
press Rechnung erstellen
key Right
key Right
key Right
key Right
answer OK
type 123456
key Down
key F10
answer Yes
key F10
P
expect_rc 0
grep -qE "\|Sarg Eiche +\|.*\| *1500\.00\|" <<<"$(dump auftr)" || { OUT="$(dump auftr)"; fail "the amount is not 1500.00"; }
pass
