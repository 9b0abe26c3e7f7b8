# Two workstations on the same case press a button at the same moment, round after round: each
# writes the window's entries under the case's record lock for a moment. Neither may hear
# "Datensatz ist zur Zeit gesperrt" (the other's write is waited out) nor lose its step.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
new_installation
seed_case 4711 Krämer
seed_case 4712 Lehmann
network_operation

ROUNDS=6
for tag in A B; do
  for r in $(seq $ROUNDS); do
    printf 'wait %s\nfocus cStringS\nkey Home\nkey Del Del Del Del Del Del Del\ntype %s\npress suche Nr.\n' "$SIG/go$r" $((4711 + r % 2))
  done >"$E2E_TMP/$tag.src"
  echo dump >>"$E2E_TMP/$tag.src"
  bg_play $tag <"$E2E_TMP/$tag.src"
  reach $tag go1  # one after the other: a start while another start packs would ask "Weitermachen?"
done
for r in $(seq $ROUNDS); do
  reach A go$r; reach B go$r
  go go$r
done
for tag in A B; do
  bg_end $tag
  expect_no_text "Datensatz ist zur Zeit gesperrt"
  expect_rc 0
  expect_line "auftrnr=  4711"
done
pass
