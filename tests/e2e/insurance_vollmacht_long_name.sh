# The power of attorney with a first and last name and an address that fill their fields: each
# stays on the sheet, what does not fit on its line goes onto the next, broken after a hyphen or
# a blank, and nothing of it is lost.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "${E2E_LIB:-$0}")/insurance_fixture.bash"
new_installation
insurance_fixture
"$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .F.)' 'DbGoto(1)' \
  'FieldPut(FieldPos("vorname"), "Jürgen-Maximilian Öztürk")' 'FieldPut(FieldPos("name"), "Müller-Lüdenscheidt-Weißgerber")' \
  'FieldPut(FieldPos("strasse"), "Hauptstraße der Mühlenkolonie 128")' \
  'FieldPut(FieldPos("plz_ort"), "12345 Velmingen-Oberweißenbach")' 'DbCloseArea()' >/dev/null
PDF="$E2E_TMP/vollmacht.pdf"
play <<P
key Alt+G
press Policen
choose $PDF
press Vollmacht
answer OK
key Esc
answer No
P
expect_rc 0
# Every word ends left of the page's right edge.
width="$(pdfinfo "$PDF" | awk '/Page size/ { print $3 }')"
pdftotext -bbox "$PDF" - | awk -v w="$width" -F'"' '/<word/ { if ($6 + 0 > w + 0) { print "past the edge: " $0; bad = 1 } } END { exit bad }' \
  || fail "a word of the power of attorney runs past the sheet's right edge ($width pt)"
TEXT="$(pdftotext -layout "$PDF" - | tr -s ' ')"
OUT="$TEXT"
grep -qF "Jürgen-Maximilian Öztürk Müller-Lüdenscheidt-" <<<"$TEXT" || fail "the name's first line"
grep -qxF " Weißgerber" <<<"$TEXT" || fail "the name's rest on the next line"
grep -qF "Hauptstraße der Mühlenkolonie 128, 12345 Velmingen-" <<<"$TEXT" || fail "the address's first line"
grep -qxF " Oberweißenbach" <<<"$TEXT" || fail "the address's rest on the next line"
pass
