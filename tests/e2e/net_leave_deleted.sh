# Leaving a case that the other desk deleted while it was shown here: every way out of the case
# window (the table in leave_deleted.bash) moves at once and without a box, and the case it lands
# on takes typing; typing left in the deleted case is dropped with one box and stored nowhere.
# A window opened over the case (the spouse dialog) before the deletion closes all the same.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/leave_deleted.bash"
new_installation
leave_cases
network_operation
bg_play A < <(
  echo "boxes 1"
  for i in "${!LEAVE_ROWS[@]}"; do
    row="${LEAVE_ROWS[$i]}"
    show_case "$(row_field "$row" 2)"
    row_open "$row"
    echo "wait $SIG/row$i"
    row_leave "$row"
    row_after "$i"
  done
)
for i in "${!LEAVE_ROWS[@]}"; do
  reach A "row$i"
  victim="$(row_field "${LEAVE_ROWS[$i]}" 2)"
  play <<P
$(show_case "$victim")
answer Yes
press Löschen
P
  expect_rc 0
  expect_text "Gesamt-Auftrag Nr. $victim löschen? | Abbrechen mit <NEIN> -> Yes"
  go "row$i"
done
bg_end A
expect_rc 0
check_rows there
pass
