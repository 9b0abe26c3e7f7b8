# "Suchen" in the sheet editor (form management's "Bearbeiten" on bl_b): the pick list offers the
# sheet directory, the pick is loaded into the editor and saved with the sheet rule; the sheet
# picked by the user's earlier way to a screen description (Up from the end of the list) now stays
# a sheet, and no screen description loses a row.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
rows_of() { "$SVCLI" rows "$DATA" "$1" | wc -l; }
vv_before="$(rows_of s_vv)"
bp_before="$(rows_of bl_bp)"
play <<'P'
press Formulare
press Bearbeiten
press Suchen
dump
key Down
key Enter
dump
focus text
type Neu 
key F10
press Bearbeiten
press Suchen
key Up
key Enter
close
key Esc
P
expect_rc 0
expect_line "@dialog Dateien suchen"
expect_line "@dialog Eingabe/Änderung von: bl_bp"
expect_no_text "gibt es nicht"
[ "$(rows_of s_vv)" = "$vv_before" ] || fail "s_vv has $(rows_of s_vv) rows, had $vv_before"
[ "$(rows_of bl_bp)" = "$bp_before" ] || fail "bl_bp has $(rows_of bl_bp) rows, had $bp_before"
"$SVCLI" rows "$DATA" bl_bp | grep -qP "\tNeu\t" || { OUT="$("$SVCLI" rows "$DATA" bl_bp)"; fail "bl_bp lacks the typed text"; }
grep -aq "Neu " "$DATA/bl_.toz" || fail "bl_.toz lacks the change"
pass
