# "Aufträge übernehmen" in the batch of cash advances killed at each of its file operations: the
# first row's amount raised from 10.00 to 12.00, so that its line, the stock and turnover of its
# article (back, then out again) and the case's sums are written. After the restart they are all as
# before or all as after; "Aufträge übernehmen" again then ends in the new state: after the old
# state the user types it again, after the new one the batch integrated once more changes nothing.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/batch_fixture.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
batch_fixture
art() { echo "DbAppend(), FieldPut(FieldPos('art_lei'),'$1'), FieldPut(FieldPos('bestand'),$2), FieldPut(FieldPos('umsatzeu'),0)"; }
OUT="$("$SVCLI" eval --home "$INST" "art->($(art BAR 50), $(art GRAB 9), DbCommit(), DbUnlock(), LastRec())" 2>&1)" \
  || fail "seeding the articles"

KT_TABLES="auftr art best"
# The second program opens the same case's batch right after the kill, raises the second row from
# 20.00 to 25.00 and integrates it (Enter to the warning that nobody may edit invoices meanwhile,
# which network operation shows): its line, the article and the case's sums go over the completed
# state (or over the old one, where the kill left nothing to complete).
KT_SECOND="key Alt+R
press Stapel Barvorlagen
key Down
key Right
key Right
type 25
key Enter
press Aufträge übernehmen
key Enter
answer OK
key Esc
wait kt_b"
# Integrated again after the restart: typed again after the old state, else it changes nothing.
kt_check() {
  local before
  if [ "$KT_STATE" = old ] && [ "$KT_ROUND" != second ]; then
    play <"$KT_SAVE"; expect_rc 0
    kt_expect_new "killed at $1 ($KT_STATE), \"Aufträge übernehmen\" again"
    return
  fi
  before="$(kt_state)"
  play <<P
key Alt+R
press Stapel Barvorlagen
press Aufträge übernehmen
${KT_ROUND:+key Enter}
answer OK
key Esc
answer Yes
key F10
P
  expect_rc 0
  [ "$(kt_state)" = "$before" ] || { OUT="$(diff <(echo "$before") <(kt_state) || true)"; fail "killed at $1 ($KT_STATE${KT_ROUND:+, $KT_ROUND round}): \"Aufträge übernehmen\" again changed the tables"; }
}
save="key Alt+R
press Stapel Barvorlagen
key Right
key Right
type 12
key Enter
press Aufträge übernehmen
answer OK
key Esc
answer Yes
key F10"
KT_SAVE_NET="$(sed 's/^press Aufträge übernehmen$/&\nkey Enter/' <<<"$save")"
kill_table <<<"$save"
# The new state holds what was typed: 12.00 on the line, the case's sums up by 2.00, BAR's stock
# as before (the line's article came back and went out again) and its turnover up by 2.00.
lines="$(dump auftr)"
grep -qE "Porto .*\| +12\.00\|" <<<"$lines" || { OUT="$lines"; fail "the raised amount is not in auftr"; }
[ "$(grep -cE '^[0-9]+ +\|' <<<"$lines")" -eq 4 ] || { OUT="$lines"; fail "lines were added"; }
expect_in_table best "157.00"
arts="$(dump art)"
grep -qE "^1 +\|BAR .*\| +50\|" <<<"$arts" || { OUT="$arts"; fail "BAR's stock moved"; }
# The second program's 25.00 is in both of its ends, with the case's sums over the lines it left.
grep -qF "160.00" <<<"$KT_OLD_B" || { OUT="$KT_OLD_B"; fail "B's raise after the old state: the case's sums are not 160.00"; }
grep -qF "162.00" <<<"$KT_NEW_B" || { OUT="$KT_NEW_B"; fail "B's raise after the new state: the case's sums are not 162.00"; }
pass
