# A font slot's dialog opens on the slot's own font, style included, and OK without a change keeps
# the slot: "12.TIMES NEW ROMAN FETT KURSIV" (slot 7, the case sheet's "Sterbefall" heading) and
# "10.ARIAL FETT" (slot 3) are confirmed unchanged in the dialog, the printer codes hold both as
# before, and the case sheet still prints the heading bold italic.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
command -v pdffonts >/dev/null || { echo "skip: pdffonts missing"; exit 77; }
new_installation
export SORVANTA_PDF_DIR="$E2E_TMP/pdf"
codes_before="$(dump drubef)"
play <<P
press Formulare
pick LBox 7
answer OK
pick LBox 3
answer OK
dump
key Esc
$PRINT_CASE_SHEET
P
expect_rc 0
expect_line "@box Schriftart | Liberation Serif, Fett Kursiv, 12 -> OK"
expect_line "@box Schriftart | Liberation Sans, Fett, 10 -> OK"
expect_line "LBox[7]=12.TIMES NEW ROMAN FETT KURSIV"
expect_line "LBox[3]=10.ARIAL FETT"
[ "$(dump drubef)" = "$codes_before" ] || { OUT="$(dump drubef)"; fail "the printer codes changed"; }
pdf="$(ls "$SORVANTA_PDF_DIR"/*.pdf 2>/dev/null | head -1)"
[ -n "$pdf" ] || fail "no PDF was printed"
OUT="$(pdffonts "$pdf")"
grep -q "LiberationSerif-BoldItalic" <<<"$OUT" || fail "the heading of slot 7 does not print bold italic"
pass
