# A workstation starting while the other opens "Stapel Barvorlagen": the start packs and indexes
# the series alone for a moment, and the batch's shared open of it waits for that, twelve rounds
# with the batch pressed from 0 to 1.1 s after the start begins. Nobody is asked the table access's
# "Datensatz ist schon gesperrt | Weitermachen?" (whose No ended the program), the batch window
# opens, and both programs end in order.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
network_operation
ROUNDS=12
seed 4801 Kasse4801
# A series as long as years of use make it: its pack and index take a while.
OUT="$("$RTCLI" eval --data "$DATA" 'DbUseArea(.T., , "serie", , .T.)' \
  "AEval(Array(20000), {|x, i| DbAppend(), FieldPut(1, i % 99), FieldPut(3, 'Zeile ' + Str(i))})" 'DbCommit()' 2>&1)" ||
  fail "seeding the series"

for r in $(seq $ROUNDS); do
  bg_play A <<P
focus cStringS
type 4801
press suche Nr.
key Alt+R
wait $SIG/go$r
boxes $r
press Stapel Barvorlagen
dump
P
  reach A "go$r"
  bg_play B <<P
boxes $r
dump
P
  sleep "$(((r - 1) / 10)).$(((r - 1) % 10))"
  go "go$r"
  bg_end A; OUT_A="$OUT"; RC_A=$RC
  bg_end B; OUT_B="$OUT"; RC_B=$RC
  OUT="$OUT_A"$'\n'"--- B:"$'\n'"$OUT_B"
  expect_no_text "Datensatz ist schon gesperrt"
  [ "$RC_A" -eq 0 ] && [ "$RC_B" -eq 0 ] || fail "round $r: exit codes A $RC_A, B $RC_B"
  grep -qxF "@dialog Stapelverarbeitung" <<<"$OUT_A" || fail "round $r: the batch window did not open"
done
pass
