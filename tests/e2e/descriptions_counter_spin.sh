# Form management's invoice-number spin on a new installation: the first opening shows the counter
# the numbering draws from (61201), not the start directory's copy. A number below five digits
# left there is refused with the tone and a notice, and the spin shows the counter again; a
# five-digit one is stored.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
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
key Esc
P
expect_rc 0
[ "$(grep -c '^= 61201$' <<<"$OUT")" -eq 2 ] || fail "the spin does not show the counter 61201 at the first opening and after the refusal"
expect_line "@notice Rechnungsnummern haben fünf Stellen: 10001 bis 99999."
expect_in_table mwstdat "61250"
pass
