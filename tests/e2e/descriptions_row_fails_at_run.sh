# A sheet row whose text compiles but fails only when it runs (a division by zero) is told at the
# print naming the sheet and the row, once; the case sheet still goes out with its other rows, and
# the error dialog never comes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
command -v pdftotext >/dev/null || { echo "skip: pdftotext missing"; exit 77; }
new_installation
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
play <<P
press Formulare
press Bearbeiten
mark browse 5
focus feld
key Ctrl+Y
type 1/0
key F10
key Esc
maybe OK Zeile 5
$PRINT_CASE_SHEET
P
expect_rc 0
expect_no_text "@box Fehler"
"$SVCLI" rows "$DATA" bl_b | grep -qF '1/0' || fail "the row was not saved"
expect_line '@box Hinweis | Beschreibung Bl_b, Zeile 5 (v): Eine Zahl wurde durch null geteilt. Programmtext: 1/0. Die Zeile bleibt leer. -> OK'
[ "$(grep -c "^@box Hinweis" <<<"$OUT")" = 1 ] || fail "not told once"
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "no PDF was printed"
grep -q "Mustermann" <<<"$(pdftotext -layout "$pdf" -)" || fail "the other rows are not on the sheet"
pass
