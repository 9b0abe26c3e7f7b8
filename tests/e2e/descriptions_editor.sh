# The description editor from the case window: s_term opened by name, a row's text typed over and
# saved with F10; the file dialog cancelled, then answered with a path; Esc leaves it unchanged.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
eval FilesEingabe(oCB,"s_files","s_term")
dump
focus TEXT
type Tag 
key F10
P
expect_rc 0
expect_line "@dialog Eingabe/Änderung von: s_term"
expect_line "TEXT=Datum:"
expect_line "FIELD_POS= 10"
rows="$("$SVCLI" rows "$DATA" s_term)"
grep -qP '^datum\tD\t.*\tTag m:\ts_term$' <<<"$rows" || { OUT="$rows"; fail "s_term does not hold the typed text"; }

play <<'P'
choose
eval FilesEingabe(oCB,"s_files","")
choose daten/s_term.dbf
eval FilesEingabe(oCB,"s_files","")
dump
focus TEXT
type Nicht 
key Esc
P
expect_rc 0
expect_line "@choose Wählen Sie eine Datei ->"
expect_line "@choose Wählen Sie eine Datei -> daten/s_term.dbf"
expect_line "@dialog Eingabe/Änderung von: s_term"
expect_line "TEXT=Tag m:"
rows="$("$SVCLI" rows "$DATA" s_term)"
grep -qP '^datum\tD\t.*\tTag m:\ts_term$' <<<"$rows" || { OUT="$rows"; fail "Esc changed s_term"; }
grep -q "Beschreibungen bearbeiten" "$DATA/f1_AE.dbf" || fail "f1_AE.dbf lacks the editor's notes"
pass
