# Leaving a case on the desk that has just deleted it: every way out of the case window (the table
# in leave_deleted.bash) moves at once and without a box, and the case it lands on takes typing.
# Kopieren of the deleted case copies nothing and says so. Local operation, one program.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/leave_deleted.bash"
new_installation
leave_cases
play < <(
  # A box nobody expects is answered, so that one row's fault does not hide the others'.
  echo "boxes 1"
  for i in "${!LEAVE_ROWS[@]}"; do
    row="${LEAVE_ROWS[$i]}"
    show_case "$(row_field "$row" 2)"
    printf 'answer Yes\npress Löschen\n'
    row_open "$row"
    row_leave "$row"
    row_after "$i"
  done
)
expect_rc 0
check_rows here
pass
