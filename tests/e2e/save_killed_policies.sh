# The policies' write-back killed at each of its file operations: three policies of an order, the
# first deleted ("Löschen", Yes) in "Policen", Esc and Yes to save. After the restart the policies
# and the case's paid sum are all as before or all as after, no policy twice.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
policies_fixture

KT_TABLES="vv best"
kill_table <<P
key Alt+G
press Policen
answer Yes
press Löschen
answer Yes
key Esc
answer Yes
key F10
P
pass
