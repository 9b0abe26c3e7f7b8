# The order control from the case window on a new installation with two cases, their invoice
# lines and policies: "Auftragskontrolle" on the invoice page opens it on the case shown with its
# summary, "> vor" shows the next order's, Alt+G prints the policy sheet of the order's first
# policy, F10 stores the telephone typed; svcli control prints the same summary, and with --pdf a page.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation

# Fixture: two cases, their lines (area 3) and policies (area 2).
# svcli eval runs each text with area 1 selected: one text a record.
OUT="$("$SVCLI" eval --home "$INST" \
  "DbAppend(), FieldPut(FieldPos('auftrnr'), 4711), FieldPut(FieldPos('name'), 'Amsel'), DbCommit(), DbUnlock()" \
  "DbAppend(), FieldPut(FieldPos('auftrnr'), 4712), FieldPut(FieldPos('name'), 'Drossel'), DbCommit(), DbUnlock()" \
  "DbSelectArea(3), DbAppend(), FieldPut(FieldPos('auftrnr'), 4711), FieldPut(FieldPos('rn'), '0'), FieldPut(FieldPos(b_g), 1500.25), DbCommit(), DbUnlock()" \
  "DbSelectArea(3), DbAppend(), FieldPut(FieldPos('auftrnr'), 4711), FieldPut(FieldPos('rn'), '1'), FieldPut(FieldPos('kennz'), '2'), FieldPut(FieldPos(b_g), 99.75), DbCommit(), DbUnlock()" \
  "DbSelectArea(3), DbAppend(), FieldPut(FieldPos('auftrnr'), 4712), FieldPut(FieldPos('rn'), '0'), FieldPut(FieldPos(b_g), 2222.22), DbCommit(), DbUnlock()" \
  "DbSelectArea(2), DbAppend(), FieldPut(FieldPos('auftrnr'), 4711), FieldPut(FieldPos('name1'), 'Sterbekasse Velmingen'), FieldPut(FieldPos('erf_datum'), CToD('05.03.2024')), FieldPut(FieldPos('bez_am'), CToD('20.04.2024')), FieldPut(FieldPos(b_b_g), 1000), DbCommit(), DbUnlock()" \
  2>&1)" || fail "seeding: $OUT"

export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
play <<'P'
key Ctrl+PgUp
key Alt+R
press Auftragskontrolle
dump
press > vor
dump
press < zurück
focus ansp_telp
type 0815
choose PDF
key Alt+G
key F10
answer OK
key F10
dump
answer Yes
key F10
P
expect_rc 0
expect_line "@dialog A U F T R A G S  -  K O N T R O L L E"
expect_text "auftrnr=  4711"
expect_text "cKonto=unsere Rechnung                                  1500.25\nunsere Nachtrags-Rechnung 1                        99.75\n"
expect_text "(Davon aus Fremdleistungen    99.75 EUR)"
expect_text "Sterbekasse Velmingen          05.03.  20.04.    1000.00"
expect_text "Total-Saldo dieses Auftrages               EUR    600.00"
expect_text "auftrnr=  4712"
expect_text "cKonto=unsere Rechnung                                  2222.22\n"
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "Alt+G printed no policy sheet"
if command -v pdftotext >/dev/null; then
  pdftotext "$pdf" - | grep -q "Sterbekasse Velmingen" || fail "the policy sheet does not name the insurer"
fi
expect_in_table best "0815"

OUT="$("$SVCLI" control --home "$INST" --order 4711 2>&1)" || fail "svcli control"
expect_line "unsere Rechnung                                  1500.25"
expect_line "Sterbekasse Velmingen          05.03.  20.04.    1000.00"
expect_line "Total-Saldo dieses Auftrages               EUR    600.00"
set +e; OUT="$("$SVCLI" control --home "$INST" --order 999 2>&1)"; RC=$?; set -e
expect_rc 1
expect_text "Auftrag 999"
"$SVCLI" control --home "$INST" --order 4711 --pdf "$E2E_TMP/kontrolle.pdf" >/dev/null 2>&1 || fail "svcli control --pdf"
if command -v pdftoppm >/dev/null; then
  pdftoppm -png -r 40 "$E2E_TMP/kontrolle.pdf" "$E2E_TMP/page" || fail "pdftoppm"
  [ -s "$E2E_TMP/page-1.png" ] || fail "no page"
fi
if command -v pdftotext >/dev/null; then
  OUT="$(pdftotext -layout "$E2E_TMP/kontrolle.pdf" - 2>&1)"
  expect_text "Kontrollübersicht für Auftrag   4711"
  expect_text "Total-Saldo dieses Auftrages"
fi
pass
