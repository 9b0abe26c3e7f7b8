# Two workstations opening "Stapel Barvorlagen" at one moment, each on its own case: each batch
# window opens over its own work table, twelve rounds, and nobody meets another's structure file.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
source "$(dirname "$0")/invoice.lib"
new_installation
network_operation
ROUNDS=12
seed 4801 Kasse4801
seed 4802 Kasse4802
for r in $(seq $ROUNDS); do
  for tag in A B; do
    [ $tag = A ] && n=4801 || n=4802
    bg_play $tag <<P
focus cStringS
type $n
press suche Nr.
key Alt+R
wait $SIG/go$r
press Stapel Barvorlagen
dump
P
    reach $tag "go$r"
  done
  go "go$r"
  bg_end A; OUT_A="$OUT"; RC_A=$RC
  bg_end B; OUT_B="$OUT"; RC_B=$RC
  OUT="$OUT_A"$'\n'"--- B:"$'\n'"$OUT_B"
  [ "$RC_A" -eq 0 ] && [ "$RC_B" -eq 0 ] || fail "round $r: exit codes A $RC_A, B $RC_B"
  [ "$(grep -cxF "@dialog Stapelverarbeitung" <<<"$OUT")" -eq 2 ] || fail "round $r: not both batch windows opened"
  rm -f "$SIG"/*
done
pass
