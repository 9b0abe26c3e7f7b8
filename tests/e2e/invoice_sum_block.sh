# The invoice's sums as a reader meets them: on a long invoice (50 own lines, 49 bought-in) the
# interim sum and the carry-over end where the line amounts end, and the block of totals ("Summe
# eigene Leistungen", "Summe Fremdleistungen", "Gesamtbetrag", the VAT) stands whole on one page.
# An invoice with bought-in lines only prints neither the heading "Eigene Leistungen" nor their
# sum of 0.00; one with own lines only prints no "Summe Fremdleistungen" of 0.00.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# Fixture: case 4712 with 99 lines, case 4713 with one bought-in line, case 4714 with one own line.
line() { echo "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),$1), FieldPut(FieldPos('kennz'),'$2'), FieldPut(FieldPos('zeile'),'$(printf '%2d' "$3")'), FieldPut(FieldPos('bezeich'),'$4'), FieldPut(FieldPos('betrageu'),$5), FieldPut(FieldPos('mwst_schl'),'$6'), DbCommit(), DbUnlock())"; }
args=()
for nr in 4712 4713 4714; do args+=("DbAppend()" "FieldPut(FieldPos('auftrnr'), $nr)" "FieldPut(FieldPos('name'), 'Fall$nr')" "DbCommit()" "DbUnlock()"); done
for i in $(seq 1 99); do
  if [ "$i" -le 50 ]; then args+=("$(line 4712 1 "$i" "Leistung $i" 10 3)"); else args+=("$(line 4712 2 "$i" "Auslage $i" 3.33 0)"); fi
done
args+=("$(line 4713 2 1 "Friedhofsgebühr" 163.17 0)" "$(line 4714 1 1 "Sarg Eiche" 1500 3)")
OUT="$("$SVCLI" eval --home "$INST" "${args[@]}" 2>&1)" || fail "seeding the cases and their lines"

# invoice NUMBER PDF: the case's invoice made and printed from the invoice window.
invoice() {
  play <<P
focus cStringS
type $1
press suche Nr.
key Alt+R
press Rechnung erstellen
key Alt+D
choose $2
key F10
answer OK
key Esc
answer No
answer Yes
key F10
P
  expect_rc 0
}

LONG="$E2E_TMP/lang.pdf"
invoice 4712 "$LONG"
pages="$(pdfinfo "$LONG" 2>/dev/null | sed -n 's/^Pages: *//p')"
[ "${pages:-0}" -ge 2 ] || fail "99 lines on ${pages:-0} pages"
# right EDGE PAGE WORD: the right edges of the word on the page (pdftotext -bbox), one a line.
right() { pdftotext -bbox -f "$1" -l "$1" "$LONG" - 2>/dev/null | { grep -E ">$2<" || true; } | sed -E 's/.*xMax="([0-9.]+)".*/\1/' | sort -u; }
for p in $(seq 1 "$pages"); do
  OUT="$(pdftotext -layout -f "$p" -l "$p" "$LONG" - 2>/dev/null)"
  amounts="$(right "$p" '(10\.00|3\.33)')"
  for label in Zwischensumme Übertrag; do
    figure="$(grep -oE "$label +[0-9]+\.[0-9]{2}" <<<"$OUT" | grep -oE '[0-9]+\.[0-9]{2}$' || true)"
    [ -n "$figure" ] || continue
    [ "$(right "$p" "$figure")" = "$amounts" ] || fail "page $p: $label $figure does not end where the line amounts end ($(echo $amounts))"
    seen_sums+="$label "
  done
  n="$(grep -cE 'Summe eigene Leistungen|Summe Fremdleistungen|Gesamtbetrag|darin enthaltene MwSt' <<<"$OUT" || true)"
  [ "$n" -eq 0 ] || [ "$n" -eq 4 ] || fail "page $p holds $n of the 4 lines of the totals"
done
[[ "${seen_sums:-}" == *Zwischensumme*Übertrag* ]] || fail "no interim sum and carry-over were checked"
pdf_all="$(pdftotext -layout "$LONG" - 2>/dev/null)"
OUT="$pdf_all"
for t in "Summe eigene Leistungen +500\.00" "Summe Fremdleistungen +163\.17" "Gesamtbetrag +663\.17" "darin enthaltene MwSt +79\.83"; do
  grep -qE -- "$t" <<<"$pdf_all" || fail "no: $t"
done

BOUGHT="$E2E_TMP/fremd.pdf"
invoice 4713 "$BOUGHT"
OUT="$(pdftotext -layout "$BOUGHT" - 2>/dev/null)"
expect_text "Verauslagte Fremdleistungen"
expect_text "Friedhofsgebühr"
grep -qE "Gesamtbetrag +163\.17" <<<"$OUT" || fail "no: Gesamtbetrag 163.17"
expect_no_text "Eigene Leistungen"
expect_no_text "Summe eigene Leistungen"

OWN="$E2E_TMP/eigen.pdf"
invoice 4714 "$OWN"
OUT="$(pdftotext -layout "$OWN" - 2>/dev/null)"
grep -qE "Summe eigene Leistungen +1500\.00" <<<"$OUT" || fail "no: Summe eigene Leistungen 1500.00"
grep -qE "Gesamtbetrag +1500\.00" <<<"$OUT" || fail "no: Gesamtbetrag 1500.00"
expect_no_text "Fremdleistungen"
pass
