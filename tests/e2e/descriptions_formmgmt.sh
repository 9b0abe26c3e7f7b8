# Form management from the case window's "Formulare": the seven HP font slots, slot 3 chosen in
# the font dialog; the screen directory, the editor on its first table, a change saved there, and
# on leaving the text source s_.toz rewritten with it; the settings editor opened and closed.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
play <<'P'
press Formulare
dump
choose 14.Arial FETT
pick LBox 3
dump
press Masken
press Bearbeiten
dump
focus TEXT
type X
key F10
press Parameter
dump
close
key Esc
P
expect_rc 0
expect_line "@dialog F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung"
expect_line "LBox[1]=12.COURIER NEW"
expect_line "LBox[3]=10.ARIAL FETT"
expect_line "LBox[7]=12.TIMES NEW ROMAN FETT KURSIV"
expect_line "@choose Schriftart -> 14.Arial FETT"
expect_line "LBox[3]=14.Arial FETT"
expect_line "@dialog Eingabe/Änderung von: s_art"
expect_line "TEXT=Art-Nr.:"
expect_line "@dialog Datensatz bearbeiten"
expect_text "TEXTPROG="
expect_in_table drubef "14.Arial FETT"
grep -q "Xrt-Nr.:" "$DATA/s_.toz" || fail "s_.toz lacks the change made in the editor"
grep -q "Formularverwaltung" "$DATA/f1_FV.dbf" || fail "f1_FV.dbf lacks form management's notes"
pass
