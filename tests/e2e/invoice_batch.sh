# The batch window from the case window on a new installation: a case with three cash advances
# (10.00, 20.00, 5.00) and a grouped charge. "Stapel Barvorlagen" opens the batch with the open cash
# sum 35.00; "Kasse Summe" books one expense into the cash book and marks the lines; an amount
# changed in the browse and "Aufträge übernehmen" writes it into the order's line and sums; Esc with
# OK leaves. "Stapel Gruppen" holds the grouped charge and prints its list through the preview.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
today="$(date +%Y%m%d)"

line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('rn'),'$2'), FieldPut(FieldPos('zugr_z_st'),'$3'), FieldPut(FieldPos('bezeich'),'$4'), FieldPut(FieldPos('betrageu'),$5), FieldPut(FieldPos('neu'),'$6')"; }
OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Krämer')" \
  "FieldPut(FieldPos('rechbtr0eu'), 155)" "FieldPut(FieldPos('rechsumeu'), 155)" "FieldPut(FieldPos('totaleu'), 155)" \
  "DbCommit()" "DbUnlock()" \
  "auftr->($(line ' 1' ' ' BAR Porto 10 ka), $(line ' 2' ' ' BAR 'Gebühr Standesamt' 20 ka), $(line ' 3' 0 BAR Kopien 5 ka), $(line ' 4' ' ' GRAB Grabgebühr 120 ga), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the case and its lines"

# Booked, left and opened again: the rows come back booked; row 1's amount (third column) becomes
# 12.00 and goes into the order.
play <<P
key Alt+R
press Stapel Barvorlagen
dump
press Kasse Summe
dump
answer OK
key Esc
press Stapel Barvorlagen
dump
key Right
key Right
type 12
key Enter
press Aufträge übernehmen
dump
answer OK
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog Stapelverarbeitung"
expect_line "cAuf=  4711"
expect_line "cArt=k"
expect_line "nSummeK=       35,00"
expect_line "nSummeK=        0,00"
expect_line "nSumme=       37,00"
[ "$(grep -c '^@dialog Stapelverarbeitung$' <<<"$OUT")" -eq 4 ] || fail "the batch window was not shown four times"
[ "$(grep -c '^nSummeK=        0,00$' <<<"$OUT")" -eq 3 ] || fail "the booked rows count again"
expect_text "@box Stapelverarbeitung beenden. | Abbrechen mit ESC -> OK"
[ -e "$DATA/r_004711.dbf" ] && fail "the batch table was left"

book="$(dump kbbuch)"
grep -qE "^1 +\|$today\| +\|  4711\|10 \|Barvorlage Krämer +\| +\| +\| +\| +35\.00\|$" <<<"$book" \
  || { OUT="$book"; fail "no booking of 35.00 in kbbuch"; }
[ "$(grep -cE '^[0-9]+ +\|' <<<"$book")" -eq 1 ] || { OUT="$book"; fail "more than one booking"; }
lines="$(dump auftr)"
for t in "Porto .*\| +12\.00\|.*\|ka\| *\|x\|" "Gebühr Standesamt .*\| +20\.00\|.*\|ka\| *\|x\|" \
  "Kopien .*\| +5\.00\|.*\|ka\| *\|x\|" "Grabgebühr .*\| +120\.00\|.*\|ga\| *\| \|"; do
  grep -qE -- "$t" <<<"$lines" || { OUT="$lines"; fail "auftr holds no: $t"; }
done
[ "$(grep -cE '^[0-9]+ +\|' <<<"$lines")" -eq 4 ] || { OUT="$lines"; fail "lines were added"; }
expect_in_table best "157.00"
cases="$(dump best)"
grep -qE "\| +157\.00\|" <<<"$cases" && ! grep -qE "\| +155\.00\|" <<<"$cases" \
  || { OUT="$cases"; fail "the order's sums did not move by 2.00"; }

# The grouped charges: the batch holds the "ga" line; Alt+D prints the group list.
PDF="$E2E_TMP/gruppen.pdf"
play <<P
key Alt+R
press Stapel Gruppen
dump
key Alt+D
choose $PDF
key F10
answer OK
answer OK
key Esc
answer Yes
key F10
P
expect_rc 0
expect_line "cArt=g"
expect_line "nSumme=      120,00"
[ -s "$PDF" ] || fail "no list PDF"
TXT="$(pdftotext -layout "$PDF" - 2>/dev/null)" || fail "pdftotext"
for t in "Stapel Gruppen" "4711 +GRAB +Grabgebühr +120\.00 +120\.00" "Summe +120\.00 +120\.00"; do
  grep -qE -- "$t" <<<"$TXT" || { OUT="$TXT"; fail "the list PDF holds no: $t"; }
done
[ -n "${SHOTS:-}" ] && cp "$PDF" "$SHOTS/"
pass
