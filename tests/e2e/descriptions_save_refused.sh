# Saving a screen description while another workstation has the table open: the message says so,
# the editor stays open with the typed change (F10 again is refused again), Esc then leaves the
# table as it was.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
art_before="$("$SVCLI" rows "$DATA" s_art | md5sum)"
# The other workstation opens s_art as soon as the editor has made its work copy.
hold "${DATA}s_art.dbf" sh "${DATA}s_temp.dbf"
play <<'P'
press Formulare
press Masken
press Bearbeiten
focus TEXT
type W
key Tab
key Shift+Tab
key F10
dump
key Esc
dump
key F10
key Esc
key Esc
key Esc
P
kill $HELD
rm -f "${DATA}s_art.dbf.held"
expect_rc 0
expect_line "@label s_art ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz). Die Änderungen bleiben im Editor: F10 speichert erneut, Esc verwirft sie."
expect_line "@dialog Eingabe/Änderung von: s_art"
expect_line "TEXT=Wrt-Nr.:"
[ "$("$SVCLI" rows "$DATA" s_art | md5sum)" = "$art_before" ] || fail "s_art changed"
pass
