# The series save killed at each of its file operations: a series of three typed lines, its first
# deleted with Alt+L and a fourth typed, F10. After the restart serie and xserie are both as before
# or both as after, no work file is left, and the series editor opens again at once on that state.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
series_fixture

kt_check() {
  save_leftovers "killed at $1"
  if [ "$KT_STATE" = old ]; then series_reopened "Sarg Eiche"; else series_reopened "Urne Kupfer"; fi
}
KT_TABLES="serie" KT_AGAIN=yes
kill_table <<P
$SERIES_CHANGE
key F10
key F10
answer Yes
P
pass
