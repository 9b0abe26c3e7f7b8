# A policy typed into row 6 of the policies window, below blank rows (a click on the row, a key
# and an amount typed): "Drucken" prints its letter with the others, the blank rows are passed
# over. The sum of paid amounts keeps its one picture after the change ("1.777,00").
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
PDF="$E2E_TMP/briefe.pdf"
play <<P
key Alt+G
press Policen
mark browse 6
focus verskz
type ALL
key Enter
focus &b_b_g
key Ctrl+Y
type 1777
key Tab
eval AllTrim(oSle1:editBuffer())
choose $PDF
press Drucken
key F10
key F10
key F10
answer OK
key Esc
answer No
P
expect_rc 0
expect_line "= 1.777,00"
expect_line "@box Drucken | Gedruckt in die PDF-Dateien: $PDF ${PDF%.pdf}-2.pdf ${PDF%.pdf}-3.pdf -> OK"
letter() { pdftotext "$1" - 2>/dev/null | grep -oE "AOK Krankenkasse|HUK-COBURG|Allianz Versicherung" || true; }
GOT="$(for f in "$PDF" "${PDF%.pdf}-2.pdf" "${PDF%.pdf}-3.pdf"; do letter "$f"; done | tr '\n' '|')"
[ "$GOT" = "AOK Krankenkasse|HUK-COBURG|Allianz Versicherung|" ] || fail "the letters went to: $GOT"
pass
