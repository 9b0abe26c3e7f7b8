# "Drucken" in the policy dialog prints the letter of every policy row; into a PDF file chosen once,
# each letter keeps a file of its own (the chosen one, then "-2" ...), the user is told which, and
# a later Alt+G adds one more instead of overwriting them.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
PDF="$E2E_TMP/briefe.pdf"
play <<P
key Alt+G
press Policen
choose $PDF
press Drucken
key F10
key F10
answer OK
key Alt+G
key F10
answer OK
key Esc
answer No
P
# The insurer each file's letter goes to.
letter() { pdftotext "$1" - 2>/dev/null | grep -oE "AOK Krankenkasse|HUK-COBURG" || true; }
[ "$(letter "$PDF")" = "AOK Krankenkasse" ] || fail "briefe.pdf: $(letter "$PDF")"
[ "$(letter "${PDF%.pdf}-2.pdf")" = "HUK-COBURG" ] || fail "briefe-2.pdf: $(letter "${PDF%.pdf}-2.pdf")"
# Alt+G on the first row, after the run.
[ "$(letter "${PDF%.pdf}-3.pdf")" = "AOK Krankenkasse" ] || fail "briefe-3.pdf: $(letter "${PDF%.pdf}-3.pdf")"
expect_rc 0
expect_line "@box Drucken | Gedruckt in die PDF-Dateien: $PDF ${PDF%.pdf}-2.pdf -> OK"
expect_line "@box Drucken | Gedruckt in die PDF-Datei: ${PDF%.pdf}-3.pdf -> OK"
pass
