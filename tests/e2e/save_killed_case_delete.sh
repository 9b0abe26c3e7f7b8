# Deleting a case killed at each of its file operations: order 4711 with two policies and three
# article lines, "Löschen" pressed in the case window and answered Yes. After the restart the case,
# its policies, its lines and their stock are all as before or all gone (the stock back).
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
case_parts_fixture

KT_TABLES="best vv auftr art"
kill_table <<P
answer Yes
press Löschen
answer Yes
key F10
P
# The new state (the installation the table played the save on, unkilled, and started again; the
# start packs the deleted records away): nothing of 4711 left, each article's unit back in stock.
for t in best vv auftr; do
  d="$(dump $t)"; ! grep -qE '^[0-9]+ +\| +4711\|' <<<"$d" || { OUT="$d"; fail "$t keeps a record of 4711"; }
done
d="$(dump art)"; [ "$(grep -cE '\| +10\| +0\|' <<<"$d")" -eq 3 ] || { OUT="$d"; fail "the stock is not back"; }
pass
