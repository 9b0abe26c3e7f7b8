# Envelopes and the power of attorney print through the printer choice the sheets use: with no
# printer set the user is asked (here for a PDF file), and told where each page went; a second
# and third print keep the first ("-2", "-3").
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
PDF="$E2E_TMP/kuvert.pdf"
play <<P
key Alt+G
press Adressbuch
choose $PDF
press Kuvert
answer OK
press Kuvert klein
answer OK
key Esc
press Policen
press Vollmacht
answer OK
key Esc
answer No
P
page() { pdftotext -layout "$1" - 2>/dev/null | tr -s ' ' || true; }
grep -qF "Allianz Versicherung" <<<"$(page "$PDF")" || fail "kuvert.pdf holds no envelope: $(page "$PDF")"
grep -qF "Allianz Versicherung" <<<"$(page "${PDF%.pdf}-2.pdf")" || fail "kuvert-2.pdf holds no small envelope"
grep -qF "Max Mustermann" <<<"$(page "${PDF%.pdf}-3.pdf")" || fail "kuvert-3.pdf holds no power of attorney"
expect_rc 0
expect_text "@choose Drucken -> $PDF"
for f in "$PDF" "${PDF%.pdf}-2.pdf" "${PDF%.pdf}-3.pdf"; do
  expect_line "@box Drucken | Gedruckt in die PDF-Datei: $f -> OK"
done
[ ! -d "$INST/pdf" ] || [ -z "$(ls "$INST/pdf")" ] || fail "pages went elsewhere too: $(ls "$INST/pdf")"
pass
