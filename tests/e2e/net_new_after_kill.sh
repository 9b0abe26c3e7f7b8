# Desk A killed inside the save of "Neu"; desk B, already running, presses "Nummer holen" and "Neu"
# at once: B completes the save A left and makes its own case on the first press, never told that
# another workstation holds the case table.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
network_operation
cases() { "$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "best", , .T.)' 'n := 0' \
  'DbEval({|| n := n + 1}, {|| FieldGet(FieldPos("auftrnr")) > 0 .AND. !Deleted()})' 'n' 2>&1 | tail -1; }
for at in 1 3 6; do
  rm -f "$SIG"/*
  before="$(cases)"
  bg_play B <<P
wait $SIG/killed
focus cStringN
key Alt+H
press Neu
dump
P
  SORVANTA_FAIL_IN_SAVE_AT=$at play <<'P'
focus cStringN
key Alt+H
press Neu
P
  [ "$RC" -eq 137 ] || fail "A was not killed at $at: exit $RC"
  go killed
  bg_end B
  expect_rc 0
  expect_no_text "anderen Arbeitsplatz"
  expect_no_text "nicht angelegt"
  after="$(cases)"
  [ "$after" -ge $((before + 1)) ] || fail "B's Neu made no case after A was killed at $at ($before -> $after)"
done
pass
