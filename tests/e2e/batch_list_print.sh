# The printed list of "Stapel Barvorlagen" (Alt+D, to PDF): each sum stands under the amounts of
# its column, its right edge where theirs is; a sum of 100.000,00 and more is printed in full.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

line() { echo "DbAppend(), FieldPut(FieldPos('auftrnr'),4711), FieldPut(FieldPos('kennz'),'2'), FieldPut(FieldPos('zeile'),'$1'), FieldPut(FieldPos('zugr_z_st'),'BAR'), FieldPut(FieldPos('bezeich'),'$2'), FieldPut(FieldPos('betrageu'),$3), FieldPut(FieldPos('neu'),'ka')"; }
# seed A B C: case 4711 with the three lines' amounts.
seed() {
  OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4711)" "FieldPut(FieldPos('name'), 'Amsel')" \
    "DbCommit()" "DbUnlock()" \
    "auftr->($(line ' 1' Porto $1), $(line ' 2' Kopien $2), $(line ' 3' Gebühren $3), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
    || fail "seeding the case and its lines"
}
seed 20 10 5

PDF="$E2E_TMP/barvorlagen.pdf"
print_list() {
  rm -f "$PDF"
  play <<P
key Alt+R
press Stapel Barvorlagen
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
  [ -s "$PDF" ] || fail "no list PDF"
  TXT="$(pdftotext -layout "$PDF" - 2>/dev/null)" || fail "pdftotext"
}
print_list
[ -n "${SHOTS:-}" ] && cp "$PDF" "$SHOTS/"
# Where each number ends on its line, as pdftotext places it by its position on the page.
ends() { awk -v pat="$1" '$0 ~ pat { line = $0; while (match(line, /[0-9]+\.[0-9][0-9]/)) { e += RSTART + RLENGTH - 1; printf "%d ", e; line = substr(line, RSTART + RLENGTH); e = e } print ""; exit }' <<<"$TXT"; }
OUT="$TXT"
rows="$(ends '^ *4711 +BAR +Porto')"
sums="$(ends '^ *Summe')"
[ -n "$rows" ] && [ -n "$sums" ] || fail "no row or no sum row in the list"
grep -qE "Summe +35\.00 +35\.00" <<<"$TXT" || fail "the sums are not 35.00 and 35.00"
[ "$rows" = "$sums" ] || fail "the sums end at columns $sums, the amounts at $rows"

rm -rf "$INST" "$HOME"
new_installation
seed 60000 50000 5
print_list
OUT="$TXT"
grep -qE "Summe +110005\.00 +110005\.00" <<<"$TXT" || fail "the large sums are not printed in full"
pass
