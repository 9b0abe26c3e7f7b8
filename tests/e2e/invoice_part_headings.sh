# Each invoice part printed heads only the groups it has lines of: order 4714 has an own line in
# the main invoice and a bought-in line in part 2. The main invoice prints "Eigene Leistungen" and
# no "Verauslagte Fremdleistungen" (its part has no bought-in line); part 2 prints the bought-in
# heading and line and no own heading.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

line() { echo "auftr->(DbAppend(), FieldPut(FieldPos('auftrnr'),4714), FieldPut(FieldPos('kennz'),'$1'), FieldPut(FieldPos('rn'),'$2'), FieldPut(FieldPos('zeile'),'$3'), FieldPut(FieldPos('bezeich'),'$4'), FieldPut(FieldPos('betrageu'),$5), FieldPut(FieldPos('mwst_schl'),'3'), DbCommit(), DbUnlock())"; }
OUT="$("$SVCLI" eval --home "$INST" "DbAppend()" "FieldPut(FieldPos('auftrnr'), 4714)" "FieldPut(FieldPos('name'), 'Fink')" \
  "DbCommit()" "DbUnlock()" "$(line 1 ' ' ' 1' 'Sarg Eiche' 1500)" "$(line 2 2 ' 2' 'Urne Kupfer' 80.5)" 2>&1)" ||
  fail "seeding the case and its lines"

# PART|printed|not printed: patterns (grep -E, on the part's PDF as laid out), ";" between them
while IFS='|' read -r part printed absent; do
  PDF="$E2E_TMP/teil$part.pdf"
  play <<P
focus cStringS
type 4714
press suche Nr.
key Alt+R
press Rechnung erstellen
key Alt+D
choose $PDF
focus cNt
key Home
key Shift+End
type $part
key F10
answer OK
key Esc
answer No
answer Yes
key F10
P
  expect_rc 0
  TXT="$(pdftotext -layout "$PDF" - 2>/dev/null)" || fail "part $part: no PDF"
  OUT="$TXT"
  IFS=';' read -ra want <<<"$printed"
  IFS=';' read -ra unwanted <<<"$absent"
  for t in "${want[@]}"; do grep -qE -- "$t" <<<"$TXT" || fail "part $part: not printed: $t"; done
  for t in "${unwanted[@]}"; do ! grep -qE -- "$t" <<<"$TXT" || fail "part $part: printed: $t"; done
done <<T
0|Eigene Leistungen;Sarg Eiche +1500\.00;Gesamtbetrag +1500\.00|Verauslagte Fremdleistungen;Urne
2|Verauslagte Fremdleistungen;Urne Kupfer +80\.50;Gesamtbetrag +80\.50|Eigene Leistungen;Sarg
T
pass
