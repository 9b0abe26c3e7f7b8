# When the month's invoice numbers are used up, Alt+D and F10 in the preview show the message and
# print nothing: no PDF is written and the case keeps no number. The window goes on.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
y="$(date +%y | cut -c2)"; m="$(date +%-m)"

OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4800)" \
  "FieldPut(FieldPos('name'), 'Voss')" "DbCommit()" "DbUnlock()" \
  "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4800), FieldPut(FieldPos('kennz'),'1'), FieldPut(FieldPos('zeile'),' 1'), FieldPut(FieldPos('bezeich'),'Sarg Eiche'), FieldPut(FieldPos('mwst_schl'),'3'), FieldPut(FieldPos('betrageu'),1500), DbCommit(), DbUnlock())" 2>&1)" \
  || fail "seeding the case and its line"
# The counter after the month's 99th number: the next month with the sequence 0.
"$RTCLI" eval --data "$DATA" "DbUseArea(.T.,,\"mwstdat\",,.F.), FieldPut(FieldPos(\"nextre\"), $((y * 10000 + (m + 1) * 100))), DbCloseArea()" >/dev/null \
  || fail "the counter"
PDF="$E2E_TMP/rechnung.pdf"

play <<P
key Alt+R
press Rechnung erstellen
key Alt+D
choose $PDF
answer OK
key F10
dump
key Esc
answer No
answer Yes
key F10
P
expect_rc 0
expect_text "@box A C H T U N G ! | Alle Rechnungsnummern dieses Monats sind vergeben! -> OK"
expect_line "@dialog Rechnung"
[ -e "$PDF" ] && { OUT="$(pdftotext -layout "$PDF" - 2>&1)"; fail "an invoice without a number was printed"; }
n="$("$RTCLI" eval --data "$DATA" "DbUseArea(.T.,,\"best\",,.T.), '[' + AllTrim(rechnr) + ']'" 2>&1 | tail -n 1)"
[ "$n" = "[]" ] || fail "the case got the number $n"
pass
