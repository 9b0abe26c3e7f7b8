# The description editor refuses, at its save, a row the dialog or the sheet cannot build, naming
# the row, and keeps the editor with what was typed: a screen row of an unknown kind, an entry over
# a name the screen's table lacks, a sheet position past the sheet ("spalte" 400). Esc then leaves
# the description as it was; the screens' variables and the shipped rows save as before.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
s_before="$("$SVCLI" rows "$DATA" s_art | md5sum)"
b_before="$("$SVCLI" rows "$DATA" bl_b | md5sum)"

play <<'P'
press Formulare
press Masken
press Bearbeiten
focus FIELD_TYPE
key Home
type Q
key F10
dump
key Esc
dump
key Esc
press Bearbeiten
focus FIELD_NAME
key Ctrl+Y
type nixda
key F10
dump
key Esc
dump
key Esc
key Esc
P
expect_rc 0
expect_line "@label Typ Q ist unbekannt: Zeile 1 der Beschreibung."
expect_line "@label Das Feld NIXDA gibt es nicht: Zeile 1 der Beschreibung."
expect_line "FIELD_TYPE=Q"
expect_line "FIELD_NAME=nixda"
[ "$("$SVCLI" rows "$DATA" s_art | md5sum)" = "$s_before" ] || fail "s_art changed"

play <<'P'
press Formulare
press Bearbeiten
focus spalte
type 400
key F10
dump
key Esc
dump
key Esc
P
expect_rc 0
expect_line "@label Spalte 400 liegt außerhalb des Blatts: Zeile 1 der Beschreibung."
expect_line "spalte=  400,00"
[ "$("$SVCLI" rows "$DATA" bl_b | md5sum)" = "$b_before" ] || fail "bl_b changed"

# The case screen, whose entries include the case window's search variables, still saves.
best_before="$("$SVCLI" rows "$DATA" s_best | md5sum)"
play <<'P'
press Formulare
press Masken
press Bearbeiten
press Suchen
key Down
key Enter
focus TEXT
type W
key F10
dump
P
expect_rc 0
expect_no_text "der Beschreibung."
[ "$("$SVCLI" rows "$DATA" s_best | md5sum)" != "$best_before" ] || fail "s_best was not saved"
pass
