# A sheet row whose text compiles but fails only when it runs (a division by zero, a table path it
# builds above the installation, a block that runs itself without end) is told at the print naming
# the sheet and the row, once, and why; the case sheet still goes out with its other rows, and the
# error dialog never comes.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
command -v pdftotext >/dev/null || { echo "skip: pdftotext missing"; exit 77; }
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
# the row's text^the word
while IFS='^' read -r -u 3 text said; do
  rm -rf "$INST" "$E2E_TMP/home" "$SORVANTA_PDF_DIR"
  new_installation
  play <<P
press Formulare
press Bearbeiten
mark browse 5
focus feld
key Ctrl+Y
type $text
key F10
key Esc
maybe OK Zeile 5
$PRINT_CASE_SHEET
P
  expect_rc 0
  expect_no_text "@box Fehler"
  # The rows come out with a backslash written twice.
  "$SVCLI" rows "$DATA" bl_b | grep -qF -- "${text//\\/\\\\}" || fail "$text: the row was not saved"
  expect_line "@box Hinweis | Beschreibung Bl_b, Zeile 5 (v): $said Programmtext: $text. Die Zeile bleibt leer. -> OK"
  [ "$(grep -c "^@box Hinweis" <<<"$OUT")" = 1 ] || fail "$text: not told once"
  pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
  [ -n "$pdf" ] || fail "$text: no PDF was printed"
  grep -q "Mustermann" <<<"$(pdftotext -layout "$pdf" -)" || fail "$text: the other rows are not on the sheet"
done 3<<'T'
1/0^Eine Zahl wurde durch null geteilt.
DbUseArea(.T., , "..\" + "x")^Die Tabelle x.dbf kann nicht geöffnet werden. Der Pfad ..\x.dbf liegt außerhalb der Verzeichnisse des Programms.
bX := {|| Eval(bX)}, Eval(bX)^Ein Programmtext ruft sich ohne Ende selbst auf; er wurde angehalten.
T
pass
