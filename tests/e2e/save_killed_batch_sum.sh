# "Kasse Summe" in the batch of cash advances killed at each of its file operations: the sum of
# the cash advances booked as one expense, the booked lines marked. After the restart the bookings
# and the marks on the order's lines are all there or none, and pressing "Kasse Summe" again books what is missing and nothing twice.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
batch_fixture

KT_TABLES="auftr kbbuch best"
# Pressed again after the restart: books the sum the killed run did not, or says nothing is open.
kt_check() {
  if [ "$KT_STATE" = old ]; then play <"$KT_SAVE"; else
    play <<P
key Alt+R
press Stapel Barvorlagen
press Kasse Summe
dump
key Esc
answer OK
key Esc
answer Yes
key F10
P
    expect_line "@label Keine offenen Barvorlagen:"
  fi
  expect_rc 0
  kt_expect_new "killed at $1 ($KT_STATE), \"Kasse Summe\" again"
}
kill_table <<P
key Alt+R
press Stapel Barvorlagen
press Kasse Summe
answer OK
key Esc
answer Yes
key F10
P
pass
