# The sheet editor (form management's "Bearbeiten" on bl_b) refuses to save a font slot the
# printer-code table does not have: the message names the slot and the row, the editor stays with
# the typed value, Esc leaves bl_b as it was; slot 7 is saved.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
b_before="$("$SVCLI" rows "$DATA" bl_b | md5sum)"
play <<'P'
press Formulare
press Bearbeiten
focus tfont
type 9
key F10
dump
key Esc
dump
key Esc
press Bearbeiten
focus tfont
type 7
key F10
key Esc
P
expect_rc 0
expect_line "@label Eintrag 1 der Liste (\"cFirma\"): Schriftart 9 gibt es nicht (1 bis 7)."
expect_line "@dialog Eingabe/Änderung von: bl_b"
expect_line "tfont=9"
[ "$("$SVCLI" rows "$DATA" bl_b | md5sum)" != "$b_before" ] || fail "slot 7 was not saved"
[ "$("$SVCLI" rows "$DATA" bl_b | awk -F'\t' 'NR == 2 { print $5 }')" = 7 ] || { OUT="$("$SVCLI" rows "$DATA" bl_b | head -3)"; fail "row 1 does not hold slot 7"; }
pass
