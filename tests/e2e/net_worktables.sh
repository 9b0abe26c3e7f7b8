# The in-use markers of the policy work table and of the series copy hold between two
# workstations: while A is in an order's "Policen" and in "Artikel-Serien", B hears "Versicherung
# wird schon bearbeitet!" and "Serie wird schon bearbeitet!", and Esc there opens nothing.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
network_operation

# name: the window A opens; keys: how; said: B's message; shown: the title A's dump shows.
check() {
  local name=$1 keys=$2 said=$3
  rm -f "$SIG"/*
  bg_play A <<P
$keys
dump
wait $SIG/b_done
answer No
key Esc
P
  reach A b_done
  play <<P
$keys
dump
key Esc
dump
P
  expect_rc 0
  expect_line "@label $said"
  local b="$OUT"
  go b_done; bg_end A; expect_rc 0
  local shown; shown="$(grep -m1 '^@dialog' <<<"$OUT")"
  grep -qxF "$shown" <<<"$b" && { OUT="$b"; fail "B opened $name while A had it open"; }
  return 0
}
check Policen $'key Alt+G\npress Policen' "Versicherung wird schon bearbeitet!"
check Artikel-Serien $'key Alt+R\npress Artikel-Serien' "Serie wird schon bearbeitet!"
pass
