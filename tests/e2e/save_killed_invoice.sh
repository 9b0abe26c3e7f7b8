# The invoice save killed at each of its file operations: an order of three typed lines, reopened
# from the case window, its first line deleted with Ctrl+Del and a line typed below the others, F10.
# After the restart the order's lines, the stock and turnover of the articles and the case's sums
# are all as before or all as after.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/killtable.bash"
new_installation
seed 4711 Krämer "art->($(art 100 'Sarg Eiche' 1 1500), $(art 200 'Urne Kupfer' 2 80.5), $(art 300 Kerze 2 12), DbCommit(), DbUnlock(), LastRec())"
play <<P
key Alt+R
press Rechnung erstellen
answer No
type 100
key Tab
key Enter
key Enter
key Enter
key Enter
type 200
key Tab
key Enter
key Enter
key Enter
key Enter
type 300
key Tab
key F10
answer Yes
key F10
P
expect_rc 0

KT_TABLES="auftr art best"
kill_table <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
key F10
answer Yes
key F10
P
pass
