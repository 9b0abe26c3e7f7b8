# "Kasse Summe" in the batch of cash advances killed at each of its file operations: the sum of
# the cash advances booked as one expense, the booked lines marked. After the restart the bookings
# and the marks on the order's lines are all there or none, and pressing "Kasse Summe" again books what is missing and nothing twice.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
batch_fixture

KT_TABLES="auftr kbbuch best"
# The second program opens the same case's batch right after the kill and books it row by row:
# after the killed sum is completed that books nothing, before it each advance once.
KT_SECOND="key Alt+R
press Stapel Barvorlagen
press Kasse je Zeile
answer OK
key Esc
wait kt_b"
# Pressed again after the restart: books the sum the killed run did not, or says nothing is open
# and changes nothing.
kt_check() {
  local before
  if [ "$KT_STATE" = old ] && [ "$KT_ROUND" != second ]; then
    play <"$KT_SAVE"; expect_rc 0
    kt_expect_new "killed at $1 ($KT_STATE), \"Kasse Summe\" again"
    return
  fi
  before="$(kt_state)"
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
  expect_rc 0
  expect_line "@label Keine offenen Barvorlagen:"
  [ "$(kt_state)" = "$before" ] || { OUT="$(diff <(echo "$before") <(kt_state) || true)"; fail "killed at $1 ($KT_STATE${KT_ROUND:+, $KT_ROUND round}): \"Kasse Summe\" again changed the tables"; }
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
# The second program's ends: after the old state each advance booked on its own, after the new one
# only the killed run's sum.
bookings() { sed -n '/^== kbbuch/,/^== /p' <<<"$1" | grep -oE '\| +[0-9]+\.[0-9]{2}\|$' | tr -d '| ' | sort -n | xargs; }
[ "$(bookings "$KT_OLD_B")" = "5.00 10.00 20.00" ] || { OUT="$KT_OLD_B"; fail "B after the old state: not one booking per advance"; }
[ "$(bookings "$KT_NEW_B")" = "35.00" ] || { OUT="$KT_NEW_B"; fail "B after the new state: not the one sum"; }
pass
