# The policies' write-back killed at each of its file operations: three policies of an order, the
# first deleted ("Löschen", Yes) in "Policen", Esc and Yes to save. After the restart the policies
# and the case's paid sum are all as before or all as after, no policy twice, and the case's
# insured sum is the sum of its policies. Every third kill is played once more with desk B, already
# running, opening "Policen" of the same case right after the kill and saving it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/save_fixtures.bash"
source "$(dirname "$0")/killtable.bash"
new_installation
policies_fixture
# Saved once unchanged, as a user does: the case's sums follow its policies from the start.
play <<'P'
key Alt+G
press Policen
key Esc
answer Yes
P
expect_rc 0

# The case's insured sum against its policies' paid amounts (rows not marked deleted).
kt_check() {
  OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "vv", , .T.)' 'nS := 0' \
    'DbEval({|| nS := nS + FieldGet(FieldPos("bez_betreu"))}, {|| FieldGet(FieldPos("auftrnr")) == 123 .AND. !Deleted()})' \
    'DbCloseArea()' 'DbUseArea(.T., , "best", , .T.)' 'Str(nS, 10, 2) + "|" + Str(FieldGet(FieldPos("vers_sumeu")), 10, 2)' 2>&1)" ||
    fail "reading the sums"
  local sums; sums="$(tail -1 <<<"$OUT")"
  [ "${sums%%|*}" = "${sums##*|}" ] || fail "killed at $1 ($KT_STATE${KT_ROUND:+, $KT_ROUND round}): insured sum ${sums##*|} against policies ${sums%%|*}"
}

KT_TABLES="vv best"
# B: "Policen" of the same case opened right after the kill and saved unchanged.
KT_SECOND="key Alt+G
press Policen
key Esc
answer Yes
wait kt_b"
kill_table <<<"$POLICY_DELETE_SAVE"
pass
