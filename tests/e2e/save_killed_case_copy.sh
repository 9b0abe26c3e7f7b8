# Copying a case killed at each of its file operations: order 4711 with two policies and three
# article lines, "Kopie nach" 5000 typed and "Kopieren" pressed in the case window. After the
# restart the cases, policies, lines and stock are all without the copy or all with it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
case_parts_fixture

KT_TABLES="best vv auftr art"
kill_table <<P
focus cStringK
type 5000
press Kopieren
answer Yes
key F10
P
# The new state (the installation the table played the save on unkilled) is the whole copy: case 5000 with 1592.50, two policies unpaid, three lines, one
# unit of each article out.
expect_copy() {
  local d
  d="$(dump best)"; grep -qE '^2 +\| +5000\|.*\| +1592\.50\|' <<<"$d" || { OUT="$d"; fail "case 5000 or its sums"; }
  d="$(dump vv)"; [ "$(grep -cE '^[0-9]+ +\| +5000\|' <<<"$d")" -eq 2 ] || { OUT="$d"; fail "the copy's policies"; }
  d="$(dump auftr)"; [ "$(grep -cE '^[0-9]+ +\| +5000\|' <<<"$d")" -eq 3 ] || { OUT="$d"; fail "the copy's lines"; }
  d="$(dump art)"; [ "$(grep -cE '\| +8\| +2\|' <<<"$d")" -eq 3 ] || { OUT="$d"; fail "the stock of the articles"; }
}
expect_copy
pass
