# The standard texts' save killed at each of its file operations: two typed texts beside
# "Barvorlage", the first changed and a new one typed, F10. After the restart kbtext and xkbtext are
# both as before or both as after, no work file is left, and the dialog opens again (after the
# question of the cash book's marker the killed program left).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
texts_fixture

kt_check() {
  save_leftovers "killed at $1"
  texts_reopened
}
KT_TABLES="kbtext"
kill_table <<P
$TEXTS_CHANGE
key F10
key F10
P
pass
