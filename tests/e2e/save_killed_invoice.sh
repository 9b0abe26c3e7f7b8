# The invoice save killed at each of its file operations: an order of three typed lines, reopened
# from the case window, its first line deleted with Ctrl+Del, F10 (lines renumbered, stock back, sums).
# After the restart the order's lines, the stock and turnover of the articles and the case's sums
# are all as before or all as after.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
invoice_fixture

KT_TABLES="auftr art best"
# The second program: the invoice of the same order opened right after the kill and saved with F10.
KT_SECOND="key Alt+R
press Rechnung erstellen
key F10
answer Yes
wait kt_b
key F10"
kill_table <<P
key Alt+R
press Rechnung erstellen
key Ctrl+Del
key F10
answer Yes
key F10
P
pass
