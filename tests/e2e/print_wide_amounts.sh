# Amounts wider than their column's eight characters on every sheet that prints amounts: each is
# printed in full and ends where the other amounts of its column end (pdftotext -bbox), on the
# invoice (both sheets), the cash book's summary and both batch lists; and in the order control's
# summary, which is printed as a list.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# Case 4711: three own invoice lines, 60000.00 + 50000.00 + 10.00 = 110010.00. Case 4712: three
# cash advances and three grouped charges of the same amounts, for the batch lists, and two policies
# paid 6000000.00 each.
inv() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'1'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('bezeich'),'$2'), FieldPut(FieldPos('betrageu'),$3), FieldPut(FieldPos('mwst_schl'),'3')"; }
adv() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4712), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('zugr_z_st'),'$4'), FieldPut(FieldPos('bezeich'),'$2'), FieldPut(FieldPos('betrageu'),$3), FieldPut(FieldPos('neu'),'$5')"; }
policy() { echo "DbSelectArea(2), DbAppend(), FieldPut(FieldPos('auftrnr'), 4712), FieldPut(FieldPos('name1'), '$1'), FieldPut(FieldPos(b_b_g), 6000000), DbCommit(), DbUnlock()"; }
OUT="$("$SVCLI" eval --home "$INST" \
  "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Amsel')" "DbCommit()" "DbUnlock()" \
  "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4712)" "FieldPut(FieldPos('name'), 'Drossel')" "DbCommit()" "DbUnlock()" \
  "auftr->($(inv ' 1' Sarg 60000), $(inv ' 2' Grabstelle 50000), $(inv ' 3' Porto 10), DbCommit(), DbUnlock())" \
  "auftr->($(adv ' 1' Porto 60000 BAR ka), $(adv ' 2' Kopien 50000 BAR ka), $(adv ' 3' Gebühren 5 BAR ka), DbCommit(), DbUnlock())" \
  "auftr->($(adv ' 4' Grab 60000 GRAB ga), $(adv ' 5' Kapelle 50000 GRAB ga), $(adv ' 6' Blumen 5 GRAB ga), DbCommit(), DbUnlock())" \
  "$(policy 'Sterbekasse Velmingen')" "$(policy 'Lebensversicherung Ombra')" 2>&1)" \
  || fail "seeding the cases and their lines"
# Cash book: text 10 takes 600000.00 twice, text 20 takes 12.50: the summary's income column holds
# 1200000.00, 12.50 and their sum 1200012.50.
ISO=$(date +%Y%m)
booking() { echo "DbAppend(), FieldPut(FieldPos('datum'),SToD('${ISO}0$1')), FieldPut(FieldPos('txnr'),'$2'), FieldPut(FieldPos('tx'),'$3'), FieldPut(FieldPos('auftrnr'),'$4'), FieldPut(FieldPos('einneu'),$5), FieldPut(FieldPos('einn'),$5)"; }
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"kbbuch",,.F.)' 'OrdListAdd("xkbbuch")' \
  "$(booking 1 10 Einlage '  1001' 600000)" "$(booking 2 10 Einlage '  1001' 600000)" \
  "$(booking 3 20 Porto '  1002' 12.5)" 'DbCloseArea()' 2>&1)" || fail "seeding the bookings"

# The plays that print each sheet to the PDF given.
invoice_play() {
  cat <<P
focus cStringS
type 4711
press suche Nr.
key Alt+R
press $1
key Alt+D
choose $2
key F10
answer OK
key Esc
answer No
answer Yes
key F10
P
}
batch_play() {
  cat <<P
focus cStringS
type 4712
press suche Nr.
key Alt+R
press $1
key Alt+D
choose $2
key F10
answer OK
answer OK
key Esc
answer Yes
key F10
P
}
cash_play() {
  cat <<P
press Kasse
choose $2
press $1
key F10
answer OK
key F10
P
}

# right PDF WORD: the right edges of the word wherever it stands (pdftotext -bbox), one a line.
right() { pdftotext -bbox "$1" - 2>/dev/null | { grep -E ">$2<" || true; } | sed -E 's/.*xMax="([0-9.]+)".*/\1/'; }

# sheet | button | play | the amounts of one column, the wide ones among them
rows=(
  "Rechnung|Rechnung erstellen|invoice_play|60000.00 10.00 110010.00"
  "Rechnung ohne Lager|Rechnung ohne Lager|invoice_play|60000.00 10.00 110010.00"
  "Kassenbuch, Summe je Text|Summe je Text|cash_play|1200000.00 12.50 1200012.50"
  "Stapel Barvorlagen|Stapel Barvorlagen|batch_play|60000.00 5.00 110005.00"
  "Stapel Gruppen|Stapel Gruppen|batch_play|60000.00 5.00 110005.00"
)
n=0
for row in "${rows[@]}"; do
  IFS='|' read -r sheet button how amounts <<<"$row"
  n=$((n + 1))
  PDF="$E2E_TMP/sheet$n.pdf"
  rm -f "$PDF"
  play < <("$how" "$button" "$PDF")
  expect_rc 0
  expect_no_text "@box Fehler"
  [ -s "$PDF" ] || fail "$sheet: no PDF written"
  [ -n "${SHOTS:-}" ] && cp "$PDF" "$SHOTS/"
  TEXT="$(pdftotext -layout "$PDF" - 2>/dev/null)"
  edges=""
  for a in $amounts; do
    grep -qF -- "$a" <<<"$TEXT" || { OUT="$TEXT"; fail "$sheet: $a is not printed in full"; }
    edges+="$a:$(right "$PDF" "${a//./\\.}" | head -1) "
  done
  # Every amount of the column ends within 0.3 pt of the first.
  awk -v e="$edges" 'BEGIN { n = split(e, a, " "); split(a[1], f, ":");
    for (i = 2; i <= n; i++) { split(a[i], g, ":"); d = g[2] - f[2]; if (g[2] == "" || d > 0.3 || d < -0.3) exit 1 } }' \
    || fail "$sheet: the amounts of one column end at different places: $edges"
done

# The order control's summary of case 4712 (its list): the bought-in sum in full, the policies' sum
# and the balance ending where the invoice sums end.
OUT="$("$SVCLI" control --home "$INST" --order 4712 2>&1)" || fail "svcli control"
expect_no_text "*"
expect_line "(Davon aus Fremdleistungen 220010.00 EUR)"
ends="$(grep -E '^(unsere Rechnung |Summe der Versicherungen|Total-Saldo)' <<<"$OUT" | awk '{ print length($0) }' | sort -u)"
[ "$(wc -l <<<"$ends")" -eq 1 ] || fail "the control summary's amounts end at different columns: $(echo $ends)"
expect_text "12000000.00"

# A figure that cannot keep its column without running into the text left of it: 101 bookings of
# 999999.99 give text 10 the income 100999998.99, which would reach the order number beside it. It
# keeps a blank from the order number and reaches past its column, printed in full, and the print
# says so once.
rm -rf "$INST" "$HOME"
new_installation
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"kbbuch",,.F.)' 'OrdListAdd("xkbbuch")' \
  "AEval(Array(101), {|| $(booking 1 10 Einlage '  1001' 999999.99)})" 'DbCloseArea()' 2>&1)" || fail "seeding the bookings"
PDF="$E2E_TMP/told.pdf"
play < <(echo "maybe OK passt nicht in seine Spalte"; cash_play "Summe je Text" "$PDF")
expect_rc 0
[ "$(grep -c '^@box Hinweis' <<<"$OUT")" -eq 1 ] || fail "the wide figure was not told once"
expect_text "@box Hinweis | Beschreibung bl_ksum, Zeile 7 (K 1): Der Betrag 100999998.99 passt nicht in seine Spalte und reicht über ihren rechten Rand hinaus."
[ -s "$PDF" ] || fail "the summary was not printed"
[ -n "${SHOTS:-}" ] && cp "$PDF" "$SHOTS/"
TEXT="$(pdftotext -layout "$PDF" -)"
grep -qE '^10 +Einlage +1001 +100999998\.99$' <<<"$TEXT" || { OUT="$TEXT"; fail "the row does not read apart: 1001, then 100999998.99"; }
grep -qE '^ +Summe +100999998\.99 +0\.00$' <<<"$TEXT" || { OUT="$TEXT"; fail "the sum is not printed in full"; }
pass
