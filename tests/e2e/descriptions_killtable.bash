# Sourced by the kill tables of the description editor's save (after lib.sh and killtable.bash):
# a row of one description changed by typing in the editor, opened with "Bearbeiten" in form
# management, and F10, killed at each file operation of the save and of form management's closing.
#
#   desc_kill_table BUTTONS TABLE FIELD OLD NEW SOURCE
# BUTTONS: the presses in form management before "Bearbeiten" (none for the sheets, "Masken" for
# the screens); TABLE the description the editor opens; FIELD the entry typed into; OLD and NEW the
# entry's value before and after typing "X" over its first character; SOURCE its text source.
desc_kill_table() {
  local buttons=$1 table=$2 field=$3 old=$4 new=$5 source=$6 b presses=""
  for b in $buttons; do presses+="press $b"$'\n'; done
  DK_OPEN="press Formulare
${presses}press Bearbeiten"
  DK_TABLE=$table DK_FIELD=$field DK_OLD=$old DK_NEW=$new
  KT_TABLES=$table KT_FILES=$source KT_AGAIN=yes
  kill_table <<P
$DK_OPEN
focus $field
type X
key F10
key Esc
P
  # The new state holds what was typed, in the table and in its text source.
  grep -qF "$new" "$DATA$source" || fail "$source lacks the typed $new"
  grep -qF "$new" <<<"$(dump "$table")" || { OUT="$(dump "$table")"; fail "$table lacks the typed $new"; }
}

# After each restart: no work file of the save left, and the editor opens the description as the
# restart left it (old or new as a whole; a damaged table would show the error instead).
kt_check() {
  local left want
  left="$(find "$INST" -name '*.svtmp')"
  [ -z "$left" ] || fail "killed at $1: work files left after the restart: $left"
  want=$DK_OLD; [ "$KT_STATE" = new ] && want=$DK_NEW
  play <<P
$DK_OPEN
dump
key Esc
key Esc
P
  expect_rc 0
  expect_line "@dialog Eingabe/Änderung von: $DK_TABLE"
  expect_line "$DK_FIELD=$want"
  expect_no_text "@box"
}
