# An amount is stored as a German reader reads the typed keys, or the key is refused: "3.500,50"
# typed into the policies' "Zahlbetrag" (the form the field shows) is 3500.50, "3.500" is 3500,
# "3.50" and "3,50" stay 3.50; "12345678" (one digit more than its seven whole places) leaves the
# amount it had, never 1,234,567.00; so does "123.456.789". Typed after Ctrl+Y and straight into
# the field as it takes the focus.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies

paid_amount() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'DbGoto(1)' \
    'Str(FieldGet(FieldPos("bez_betreu")), 12, 2)' 2>&1 | tail -1 | tr -d ' '
}

# BEFORE|CLEARED|TYPED|STORED: the first policy's paid amount set to BEFORE through the window,
# then TYPED into it (after Ctrl+Y when CLEARED is "y"), Tab, F10.
while IFS='|' read -r before cleared typed stored; do
  play <<P
key Alt+G
press Policen
focus &b_b_g
key Ctrl+Y
type $before
key Tab
focus &b_b_g
$([ "$cleared" = y ] && echo "key Ctrl+Y")
$([ "$stored" = "$before.00" ] && echo "answer OK")
type $typed
key Tab
key F10
answer Yes
key F10
P
  expect_rc 0
  got="$(paid_amount)"
  [ "$got" = "$stored" ] || fail "'$typed' typed over $before (Ctrl+Y: $cleared): vv holds $got, not $stored"
done <<'T'
100|y|3.500,50|3500.50
100|n|3.500,50|3500.50
100|y|3.500|3500.00
100|y|3.50|3.50
100|n|3,50|3.50
100|n|1.234.567,89|1234567.89
250|y|12345678|250.00
250|n|12345678|250.00
250|n|12345678,90|250.00
250|y|123.456.789|250.00
T
pass
