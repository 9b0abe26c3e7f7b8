# The cash book's write-back killed at each of its file operations: a month of five bookings opened
# from the case window ("Kasse"), its first row deleted with Ctrl+Del, F10. After the restart the
# month holds all five bookings or the four others, each once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
cashbook_fixture

KT_TABLES="kbbuch"
kill_table <<P
press Kasse
key Ctrl+Del
key F10
P
pass
