# The cash book's printed summaries with sums of a period above what one booking holds: a text's
# two incomes of 600.000,00 sum to 1.200.000,00, printed in full in its row and in "Summe", with
# the other text's expense beside them; no error, no asterisks.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
ISO=$(date +%Y%m)
for summary in "Summe je Text" "Summe je Auftrag"; do
  new_installation
  booking() { echo "DbAppend(), FieldPut(FieldPos('datum'),SToD('${ISO}0$1')), FieldPut(FieldPos('txnr'),'$2'), FieldPut(FieldPos('tx'),'$3'), FieldPut(FieldPos('auftrnr'),'$4'), FieldPut(FieldPos('${5}eu'),$6), FieldPut(FieldPos('$5'),$6)"; }
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"kbbuch",,.F.)' 'OrdListAdd("xkbbuch")' \
    "$(booking 1 10 Einlage '  1001' einn 600000)" "$(booking 2 10 Einlage '  1001' einn 600000)" \
    "$(booking 3 20 Porto '  1002' ausg 12.5)" 'DbCloseArea()' 2>&1)" || fail "seeding the bookings"
  PDF="$E2E_TMP/summe.pdf"
  rm -f "$PDF"
  play <<P
press Kasse
choose $PDF
press $summary
key F10
answer OK
key F10
P
  expect_rc 0
  expect_no_text "@box Fehler"
  [ -s "$PDF" ] || fail "$summary: no PDF written"
  TEXT="$(pdftotext -layout "$PDF" -)"
  OUT="$TEXT"
  grep -qE '^10 +Einlage +1001 +1200000\.00$' <<<"$TEXT" || fail "$summary: no row of text 10"
  grep -qE '^20 +Porto +1002 +12\.50$' <<<"$TEXT" || fail "$summary: no row of text 20"
  grep -qE '^ +Summe +1200000\.00 +12\.50$' <<<"$TEXT" || fail "$summary: no sums"
  # The sums stand under the amounts they add up.
  ends() { grep -E "^$1" <<<"$TEXT" | awk -v w="$2" '{ print index($0, w) + length(w) }'; }
  [ "$(ends 10 1200000.00)" = "$(ends ' +Summe' 1200000.00)" ] && [ "$(ends 20 12.50)" = "$(ends ' +Summe' 12.50)" ] \
    || fail "$summary: the sums are not under their columns"
  rm -rf "$INST" "$HOME"
done
pass
