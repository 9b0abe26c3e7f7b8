# "Kasse je Zeile" in the batch of cash advances killed at each of its file operations: each cash advance booked into the cash book on its own,
# the booked lines marked. After the restart the bookings and the marks on the order's lines are all
# there or none, and pressing "Kasse je Zeile" again books what is missing and nothing twice.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
batch_fixture

KT_TABLES="auftr kbbuch best"
# The second program opens the same case's batch right after the kill and presses "Kasse je Zeile"
# itself: it books what the killed run had not, nothing twice.
KT_SECOND="key Alt+R
press Stapel Barvorlagen
press Kasse je Zeile
answer OK
key Esc
wait kt_b"
KT_SECOND_EVERY=4  # the longest of the batch tables
# Pressed again after the restart: books what the killed run did not, nothing twice.
kt_check() {
  play <"$KT_SAVE"; expect_rc 0
  kt_expect_new "killed at $1 ($KT_STATE), \"Kasse je Zeile\" again"
}
kill_table <<P
key Alt+R
press Stapel Barvorlagen
press Kasse je Zeile
answer OK
key Esc
answer Yes
key F10
P
pass
