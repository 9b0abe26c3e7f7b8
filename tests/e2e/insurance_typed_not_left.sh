# A value typed into an entry of the policies window and never left (no Tab, no Enter) belongs to
# the policy as a left one does: F10, Esc answered "Ja" and the close button write it into vv and
# the case's sums; Esc answered "Nein" drops it, "Abbrechen" keeps it in the window for the next
# F10. A paid amount typed so that the sum passes 9.999.999 stops the close with the message, the
# window keeping the amount.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies

# row1 FIELD: the stored value of the field of order 123's first policy (record 1), blanks trimmed.
row1() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'DbGoto(1)' \
    "AllTrim(Transform(FieldGet(FieldPos('$1')), ''))" 2>&1 | tail -1
}
# paid: the case's insurance sum and balance (invoice sum 5,000.00).
paid() {
  "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' \
    'Str(FieldGet(FieldPos("vers_sumeu")), 10, 2) + "/" + Str(FieldGet(FieldPos("totaleu")), 10, 2)' 2>&1 | tail -1
}

# FIELD|TYPED|KEYS after the typing|STORED: the entry of the first policy typed over, then left
# the window by KEYS; STORED is what vv holds then.
while IFS='|' read -r field typed keys stored; do
  play <<P
key Alt+G
press Policen
focus $field
key Ctrl+Y
type $typed
$(printf '%b' "$keys")
answer Yes
key F10
P
  expect_rc 0
  got="$(row1 "$field")"
  [ "$got" = "$stored" ] || { OUT="$OUT
vv: $got"; fail "$field typed '$typed', then '$keys': vv holds '$got', not '$stored'"; }
done <<'T'
name2|Zweig Nord|key F10|Zweig Nord
strasse|Lindenweg 9|answer Yes\nkey Esc|Lindenweg 9
plz_ort|80000 Oberdorf|close|80000 Oberdorf
ueb1|Weg damit|answer No\nkey Esc|
ps1|Mit Dank|answer Cancel\nkey Esc\nkey F10|Mit Dank
erf_datum|010226|close|01.02.2026
T

# The paid amount, never left, by each way out: vv and the case's sums.
for way in 'key F10' $'answer Yes\nkey Esc' 'close'; do
  amount=$((RANDOM % 900 + 100))
  play <<P
key Alt+G
press Policen
focus &b_b_g
key Ctrl+Y
type $amount
$way
answer Yes
key F10
P
  expect_rc 0
  [ "$(row1 bez_betreu)" = "$amount,00" ] || fail "the paid amount $amount, then '$way': vv holds $(row1 bez_betreu)"
  [ "$(paid)" = "$(printf '%10.2f/%10.2f' $amount $((5000 - amount)))" ] \
    || fail "the paid amount $amount, then '$way': the case's sums are $(paid)"
done

# Past the limit with the second policy's 100.00 (as another workstation saved it): the message,
# the window stays with the amount; corrected, F10 writes.
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .F.)' 'DbGoto(2)' 'FieldPut(FieldPos("bez_betreu"), 100)' \
  'DbCloseArea()' >/dev/null
play <<P
key Alt+G
press Policen
focus &b_b_g
key Ctrl+Y
type 9999999,99
close
dump
key Enter
dump
key Ctrl+Y
type 150
key F10
answer Yes
key F10
P
expect_rc 0
expect_text "Die Summe der Zahlbeträge"
expect_text "&b_b_g=9.999.999,99"
[ "$(row1 bez_betreu)" = "150,00" ] || fail "the corrected amount: vv holds $(row1 bez_betreu)"
[ "$(paid)" = "$(printf '%10.2f/%10.2f' 250 4750)" ] || fail "the corrected amount: the case's sums are $(paid)"
pass
