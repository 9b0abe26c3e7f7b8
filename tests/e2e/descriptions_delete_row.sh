# "Löschen" in form management and in the description editor, answered Yes: the window shows the
# next row at once, and what is typed there afterwards is stored in that row, without a box. Before,
# the deleted row stayed shown and took the typing: stored nowhere, or met by "an einem anderen
# Platz gelöscht".
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
# way there | entry | line shown after the delete | table | its row holding the typed word
while IFS='|' read -r way entry shown table row; do
  [ -n "$way" ] || continue
  rm -rf "$INST"; new_installation
  play <<P
$(printf '%b' "$way")
key Alt+L
answer Yes
dump
focus $entry
key Home
type Zuletzt
key F10
P
  expect_rc 0
  expect_line "$shown"
  expect_no_text "gelöscht."
  stored="$(dump "$table")"
  grep -qE "$row" <<<"$stored" || { OUT="$stored"; fail "$table: the typed word is not in the row shown ($row)"; }
done <<'T'
press Formulare|BESCHREIB|NAME=bl_bp|bl_dir|^ *2  \|bl_bp +\|Zuletzt
press Formulare\npress Masken\npress Bearbeiten|TEXT|FIELD_NAME=bez|s_art|^ *[0-9]+  \|bez +\|C\|.*\|Zuletztn\.:
T
# The deleted entry row is gone from the description (the listing's rows of that name stay).
! dump s_art | grep -qE '\|art_lei +\|C\|' || fail "s_art still holds the deleted row art_lei"
pass
