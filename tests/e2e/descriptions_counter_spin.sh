# Form management's invoice-number spin on a new installation: the first opening shows the counter
# the numbering draws from (61201), not the start directory's copy. A number below five digits
# left there is refused with the tone and a notice, and the spin shows the counter again; so is a
# number of another month (month 13: it would put the counter back to the month's first number);
# a five-digit one of this month is stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# The year digit and month 13 (the counter numbers by month: year digit, month, sequence).
YM="$(($(date +%Y) % 10))13"
play <<P
press Formulare
focus nRNr
eval SetAppFocus():editBuffer()
key Home
key Shift+End
type 500
key Tab
dump
focus nRNr
eval SetAppFocus():editBuffer()
key Home
key Shift+End
type 61250
key Tab
focus nRNr
key Home
key Shift+End
type ${YM}37
key Tab
dump
focus nRNr
eval SetAppFocus():editBuffer()
key Esc
P
expect_rc 0
[ "$(grep -c '^= 61201$' <<<"$OUT")" -eq 2 ] || fail "the spin does not show the counter 61201 at the first opening and after the refusal"
expect_line "@notice Rechnungsnummern haben fünf Stellen: 10001 bis 99999."
expect_line "@notice Rechnungsnummern dieses Monats: $(($(date +%Y) % 10))$(date +%m)01 bis $(($(date +%Y) % 10))$(date +%m)99."
expect_line "= 61250"
expect_in_table mwstdat "61250"
pass
