# A font chosen for a sheet's font slot in form management is the font the case sheet prints:
# slot 2 (the labels of the case sheet) set to an installed family other than the sheets'
# own, and pdffonts of the printed sheet names it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
command -v pdffonts >/dev/null || { echo "skip: pdffonts missing"; exit 77; }
fc-list : family | grep -qx "DejaVu Serif" || { echo "skip: DejaVu Serif not installed"; exit 77; }
new_installation
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
play <<P
press Formulare
choose 16.DejaVu Serif
pick LBox 2
key Esc
$PRINT_CASE_SHEET
P
expect_rc 0
expect_line "@choose Schriftart -> 16.DejaVu Serif"
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "no PDF was printed"
OUT="$(pdffonts "$pdf")"
grep -q "DejaVuSerif" <<<"$OUT" || fail "the sheet does not print the chosen font"
pass
