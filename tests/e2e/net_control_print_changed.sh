# Two desks in network operation. The order control is open on one desk with a telephone number
# typed and not stored when the other desk stores a new name of the case. Its policy sheet (Alt+G)
# and its summary ("Übersicht drucken") then print the case as stored: the other desk's name and
# the typed number (stored before the copies print), never the name the window read at its start;
# and the window shows what was printed. The case window's own sheet (Alt+D) the same way.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/insurance_fixture.bash"
new_installation
network_operation
insurance_fixture
insurance_policies
PDF="$E2E_TMP/p.pdf"

bg_play A <<P
key Alt+R
press Auftragskontrolle
focus ansp_telp
type 0815
wait $SIG/changed
choose $PDF
key Alt+G
key F10
answer OK
dump
press Übersicht drucken
answer OK
key Esc
answer Yes
key F10
P
reach A changed
play <<P
focus name
key Ctrl+Y
type Zander
key F10
answer Yes
P
expect_rc 0
go changed
bg_end A
expect_rc 0
expect_no_text "@box Fehler"
expect_line "name=Zander"
expect_line "ansp_telp=0815"
# The window had nothing left to ask about: the print stored the number.
expect_no_text "Änderungen speichern?"
for pdf in "$PDF" "$E2E_TMP/p-2.pdf"; do
  words="$(pdftotext "$pdf" - | tr -s ' \n' '  ')"
  grep -q "Max Zander" <<<"$words" || { OUT="$words"; fail "$(basename "$pdf") lacks the name as stored"; }
  ! grep -q "Max Mustermann" <<<"$words" || { OUT="$words"; fail "$(basename "$pdf") holds the name before the change"; }
done
OUT="$(dump best)"
expect_text "Zander"
expect_text "0815"

# The case window's own sheet (Alt+D) the same way: the name stored at the other desk.
rm -f "$E2E_TMP"/p*.pdf
bg_play A <<P
wait $SIG/changed2
choose $PDF
key Alt+D
key F10
answer OK
dump
P
reach A changed2
play <<P
focus name
key Ctrl+Y
type Zeisig
key F10
answer Yes
P
expect_rc 0
go changed2
bg_end A
expect_rc 0
expect_line "name=Zeisig"
words="$(pdftotext "$PDF" - | tr -s ' \n' '  ')"
grep -q "Zeisig" <<<"$words" || { OUT="$words"; fail "the case sheet lacks the name as stored"; }
pass
