# Alt+D opens the preview of the case sheet; "Ende+Druck" prints it to a PDF file that holds the
# case's name.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
play <<'P'
focus cStringN
type 4711
press Neu
focus name
type Mustermann
choose PDF
key Alt+D
dump
key F10
answer OK
answer Yes
key F10
P
expect_rc 0
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "no PDF was printed"
command -v pdftotext >/dev/null || { echo "skip: pdftotext missing"; pass; exit 0; }
pdftotext "$pdf" - | grep -q "Mustermann" || fail "the PDF does not show the case's name"
pass
