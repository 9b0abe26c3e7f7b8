# Leaving a case that the other desk deleted while it was shown here: every way out of the case
# window (the table in leave_deleted.bash) moves at once and without a box, and the case it lands
# on takes typing; typing left in the deleted case is dropped with one box and stored nowhere.
# A window opened over the case (the spouse dialog) before the deletion closes all the same, and
# its buttons that write into the case are refused there.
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

# The spouse dialog open over 200031 while the other desk deletes it: "Ehepartner füllen" and "Als
# Auftraggeber" are refused, nothing of the client goes into the spouse's fields, Esc closes.
bg_play A <<P
$(show_case 200031)
key Alt+P
wait $SIG/spouse
answer OK
press Ehepartner füllen
answer OK
press Als Auftraggeber
key Esc
P
reach A spouse
play <<P
$(show_case 200031)
answer Yes
press Löschen
P
expect_rc 0
go spouse
bg_end A
expect_rc 0
[ "$(grep -cxF "@box Auftrag | Auftrag 200031 wurde gelöscht. -> OK" <<<"$OUT")" -eq 2 ] || fail "the spouse's buttons were not refused"
d="$(dump best)"
[ "$(grep -E "^[0-9]+ \*\| *200031\|" <<<"$d" | grep -o Kunde200031 | wc -l)" -eq 1 ] ||
  { OUT="$d"; fail "the spouse dialog wrote into the deleted case"; }
pass
