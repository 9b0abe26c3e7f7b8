# "Suchen" in the screen editor opened from form management ("Masken", "Bearbeiten" on s_art)
# while form management holds the screen directory: the pick list opens without a retry question
# and the picked description is in the editor; a change typed before the pick is asked about
# (Yes saves it), and Esc after the pick discards what was typed since.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
best_before="$("$SVCLI" rows "$DATA" s_best | md5sum)"
play <<'P'
press Formulare
press Masken
press Bearbeiten
focus TEXT
type W
answer Yes
press Suchen
key Down
key Enter
dump
focus TEXT
type X
key Tab
key Esc
key Esc
P
expect_rc 0
expect_no_text "@box Datensatz ist schon gesperrt"
expect_line "@box Suchen | Die Änderungen an s_art speichern? -> Yes"
expect_line "@dialog Eingabe/Änderung von: s_best"
"$SVCLI" rows "$DATA" s_art | grep -q "Wrt-Nr.:" || fail "s_art lacks the change saved before the pick"
grep -aq "Wrt-Nr.:" "$DATA/s_.toz" || fail "s_.toz lacks the change saved before the pick"
[ "$("$SVCLI" rows "$DATA" s_best | md5sum)" = "$best_before" ] || fail "Esc after the pick changed s_best"

# No drops the change; Abbrechen keeps the editor on its description with the change.
play <<'P'
press Formulare
press Masken
press Bearbeiten
focus TEXT
type B
answer Abbrechen
press Suchen
key Down
key Enter
dump
answer No
press Suchen
key Down
key Enter
dump
key Esc
key Esc
P
expect_rc 0
expect_line "@box Suchen | Die Änderungen an s_art speichern? -> Abbrechen"
expect_line "TEXT=Brt-Nr.:"
expect_line "@box Suchen | Die Änderungen an s_art speichern? -> No"
"$SVCLI" rows "$DATA" s_art | grep -q "Brt-Nr.:" && fail "No saved the change"
pass
