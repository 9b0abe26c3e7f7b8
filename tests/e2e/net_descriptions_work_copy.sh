# Two workstations and the description editor's work copy (one per data directory). A edits s_art
# and picks s_best with "Suchen" while another workstation reads s_best: the pick is refused, and
# while A's message is up B presses "Bearbeiten" on bl_b. B is told that a description is being
# edited (naming bl_b, not the work file) and opens nothing; A's editor goes on with s_art's own
# rows and saves what A types. Once A is done, B edits bl_b and saves it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
network_operation
sheet_before="$("$SVCLI" rows "$DATA" bl_b | md5sum)"

hold "${DATA}s_best.dbf" sh
bg_play A <<P
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Enter
dump
wait $SIG/b_done
key Enter
dump
focus TEXT
type X
key F10
key Esc
P
reach A b_done
play <<'P'
press Formulare
press Bearbeiten
dump
key Esc
key Esc
P
expect_rc 0
B="$OUT"
go b_done; bg_end A; expect_rc 0
kill $HELD
rm -f "${DATA}s_best.dbf.held"
expect_line "@label s_best ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz)."
expect_line "@dialog Eingabe/Änderung von: s_art"
expect_line "TEXT=Art-Nr.:"
expect_in_table s_art "Xrt-Nr.:"
grep -qF "Xrt-Nr.:" "${DATA}s_.toz" || fail "s_.toz lacks what A typed"
OUT="$B"
expect_line "@label bl_b kann z.Zt. nicht bearbeitet werden: Eine Beschreibung wird schon bearbeitet (an diesem oder einem anderen Arbeitsplatz)."
expect_no_line "@dialog Eingabe/Änderung von: bl_b"
[ "$("$SVCLI" rows "$DATA" bl_b | md5sum)" = "$sheet_before" ] || fail "bl_b changed while B was refused"

play <<'P'
press Formulare
press Bearbeiten
focus prompt
type X
key F10
key Esc
P
expect_rc 0
expect_in_table bl_b "Xirma"
expect_in_table s_art "Xrt-Nr.:"
pass
