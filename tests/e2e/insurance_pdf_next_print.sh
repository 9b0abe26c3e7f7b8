# After the policy letters went into a chosen PDF file ("briefe.pdf", "briefe-2.pdf"), the next
# prints of the run keep numbering: Alt+G and then the case sheet (Alt+D in the case window) each
# get a file of their own, and every letter PDF still holds its letter. An existing file of that
# name from before the run is not replaced either.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
insurance_policies
PDF="$E2E_TMP/briefe.pdf"
# A file of the fourth number, there before the run.
echo "vorher" >"${PDF%.pdf}-4.pdf"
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
key Alt+D
key F10
answer OK
P
expect_rc 0
# What each file holds: the insurer of a letter, or the case sheet ("Verstorbene(r)").
holds() { pdftotext "$1" - 2>/dev/null | grep -oE "AOK Krankenkasse|HUK-COBURG|Verstorbene\(r\)" | sort -u | tr '\n' ' ' || true; }
[ "$(holds "$PDF")" = "AOK Krankenkasse " ] || fail "briefe.pdf holds: $(holds "$PDF")"
[ "$(holds "${PDF%.pdf}-2.pdf")" = "HUK-COBURG " ] || fail "briefe-2.pdf holds: $(holds "${PDF%.pdf}-2.pdf")"
[ "$(holds "${PDF%.pdf}-3.pdf")" = "AOK Krankenkasse " ] || fail "briefe-3.pdf holds: $(holds "${PDF%.pdf}-3.pdf")"
[ "$(cat "${PDF%.pdf}-4.pdf")" = "vorher" ] || fail "briefe-4.pdf, there before, was replaced"
[ "$(holds "${PDF%.pdf}-5.pdf")" = "Verstorbene(r) " ] || fail "briefe-5.pdf holds: $(holds "${PDF%.pdf}-5.pdf")"
expect_line "@box Drucken | Gedruckt in die PDF-Datei: ${PDF%.pdf}-5.pdf -> OK"
pass
