# Two desks switched on at the same moment, eight times: one start packs the tables while the other
# opens them. Neither asks "Weitermachen?" (the open waits out the other's pack quietly), and both
# come to the case window.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
# 50 cases, every fifth deleted, so that each start's pack has work.
cases=()
for n in $(seq 50); do
  cases+=("DbAppend()" "FieldPut(FieldPos('auftrnr'), $((4700 + n)))" "FieldPut(FieldPos('name'), 'Fall $n')")
  [ $((n % 5)) -eq 0 ] && cases+=("DbDelete()")
done
OUT="$("$SVCLI" eval --home "$INST" "${cases[@]}" "DbCommit()" "DbUnlock()" 2>&1)" || fail "seeding the cases"
network_operation

for pair in $(seq 8); do
  rm -f "$SIG"/*
  for tag in A B; do
    bg_play $tag <<P
focus cStringS
dump
P
  done
  for tag in A B; do
    bg_end $tag
    expect_rc 0
    expect_no_text "Weitermachen?"
    expect_line "@record 1 1"
  done
  # Deleted again after each pair, for the next pair's packs.
  OUT="$("$SVCLI" eval --home "$INST" "DbGoBottom()" "DbRLock()" "DbDelete()" "DbCommit()" "DbUnlock()" 2>&1)" \
    || fail "deleting a case for pair $pair"
done
pass
