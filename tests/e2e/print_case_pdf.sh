# The case sheet from the case window: Alt+D, the printer chooser answered with a PDF file, the
# preview's print key; the file holds the case.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# The case to print (seeded; typing a new case is another script's matter).
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T.,,"best",,.F.)' 'DbAppend()' 'FieldPut(FieldPos("auftrnr"),1001)' \
  'FieldPut(FieldPos("name"),"Weißgerber")' 'FieldPut(FieldPos("vorname"),"Änne")' 'DbCloseArea()' >/dev/null
PDF="$E2E_TMP/Fall 1001.pdf"
play <<P
choose $PDF
key Alt+D
dump
key F10
answer OK
dump
P
expect_rc 0
expect_line "@choose Drucken -> $PDF"
expect_line "@dialog Vorschau-Dialog  - Ausdruck auf $PDF"
# Back in the case window after the print.
expect_line "auftrnr=  1001"
[ -s "$PDF" ] || fail "no PDF written"
TEXT="$(pdftotext -layout "$PDF" -)"
grep -q "Weißgerber" <<<"$TEXT" || { OUT="$TEXT"; fail "the PDF lacks the case's name"; }
grep -q "Änne" <<<"$TEXT" || { OUT="$TEXT"; fail "the PDF lacks the first name"; }
pass
