# Desk A killed in "Policen" after its user deleted a policy; desk B, already running, opens
# "Policen" of the same case right after and saves it with Esc and Yes. Killed before "Änderungen
# speichern?" was answered, the deletion is nobody's to store: B shows and keeps all three policies.
# Killed inside the save, after its Yes, A's save is completed before B reads: B shows and keeps
# the two left. Either way the case's insured sum is its policies' sum and no journal is left.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
new_installation
policies_fixture
network_operation

# STORED: the policies of case 123 not marked deleted, their paid sum and the case's insured sum.
stored() {
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .T.)' 'c := ""' 'n := 0' \
    'DbEval({|| c := c + AllTrim(FieldGet(FieldPos("verskz"))) + " ", n := n + FieldGet(FieldPos("bez_betreu"))}, {|| FieldGet(FieldPos("auftrnr")) == 123 .AND. !Deleted()})' \
    'DbCloseArea()' 'DbUseArea(.T., , "best", , .T.)' \
    'c + "|" + AllTrim(Str(n, 10, 2)) + "|" + AllTrim(Str(FieldGet(FieldPos("vers_sumeu")), 10, 2))' 2>&1)" ||
    fail "reading the policies"
  STORED="$(tail -1 <<<"$OUT")"
}

# how: "typed" (kill -9 from outside before the question is answered) or a file operation of the
# save to kill at; kept: the policies B shows first; want: what is stored after B's save.
round() {
  local how=$1 kept=$2 want=$3
  rm -f "$SIG"/*
  bg_play B <<P
wait $SIG/killed
key Alt+G
press Policen
dump
key Esc
answer Yes
P
  if [ "$how" = typed ]; then
    bg_play A <<P
key Alt+G
press Policen
press Löschen
answer Yes
wait $SIG/typed
key Esc
answer Yes
P
    kill_held A typed
  else
    SORVANTA_FAIL_IN_SAVE_AT=$how play <<<"$POLICY_DELETE_SAVE"
  fi
  [ "$RC" -eq 137 ] || fail "A was not killed ($how): exit $RC"
  go killed; bg_end B; expect_rc 0
  expect_no_text "wird schon bearbeitet"
  expect_line "verskz=$kept"
  stored
  [ "$STORED" = "$want" ] || fail "A killed ($how), B saved: stored '$STORED', expected '$want'"
  [ -z "$(find "$INST" -name '*.svjrn' -size +0)" ] || fail "A killed ($how): a journal is left"
}
round typed KRK "KRK HUK ALL |600.00|600.00"
round 1 HUK "HUK ALL |500.00|500.00"
pass
